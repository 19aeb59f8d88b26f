/*
 * Tells which players are in the game by testing the locks on their files in ONLINE; a file
 * without a held lock counts for nothing. PresenceProbe and PresenceHolders both start from the
 * sorted list of file numbers and then test locks, while PlayerIsPresent goes straight to one
 * file.
 */
#include "game/records/presence_file.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/shared_file.h"

namespace soe {

namespace {

// The player numbers of the presence files in ONLINE, sorted; other names
// are no presence file.
std::vector<int> PresenceFileNumbers(const std::filesystem::path& gameDir) {
  std::vector<int> numbers;
  std::error_code ec;
  // With `ec`, a directory that cannot be opened gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(gameDir / kPresenceDirName, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lck") != 0) continue;
    int number = 0;
    const char* end = name.data() + name.size() - 4;
    const auto [ptr, err] = std::from_chars(name.data(), end, number);
    // The whole stem must be a number: "12.lck" gives 12, while "12a.lck" is passed over.
    if (err == std::errc() && ptr == end) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

std::filesystem::path PresencePath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kPresenceDirName / (std::to_string(playerNumber) + ".lck");
}

bool PlayerIsPresent(const std::filesystem::path& gameDir, int playerNumber) {
  return PresenceLock::IsHeldByAnyone(PresencePath(gameDir, playerNumber));
}

std::string PresenceLabel(int nodeNumber) { return std::to_string(nodeNumber) + "\n"; }

std::optional<int> NodeOfPresenceLabel(std::string_view label) {
  if (!label.empty() && label.back() == '\n') label.remove_suffix(1);
  int node = 0;
  const auto [ptr, err] = std::from_chars(label.data(), label.data() + label.size(), node);
  // "3\n" and "3" both give 3; "3x", "0" and empty text give nothing.
  if (err != std::errc() || ptr != label.data() + label.size() || node < 1) return std::nullopt;
  return node;
}

bool PresenceProbe::IsPresent(int playerNumber) {
  if (!listed_) {
    // Set once and not cleared, so a file created after the first question goes unnoticed by this
    // probe.
    listed_ = true;
    withFiles_ = PresenceFileNumbers(gameDir_);
  }
  if (!std::binary_search(withFiles_.begin(), withFiles_.end(), playerNumber)) return false;
  return PlayerIsPresent(gameDir_, playerNumber);
}

std::vector<PresenceHolder> PresenceHolders(const std::filesystem::path& gameDir) {
  std::vector<PresenceHolder> holders;
  for (const int number : PresenceFileNumbers(gameDir)) {
    const std::filesystem::path path = PresencePath(gameDir, number);
    // Tested before the label is read, because a leftover file still names its former node.
    if (!PresenceLock::IsHeldByAnyone(path)) continue;
    holders.push_back({number, NodeOfPresenceLabel(PresenceLock::ReadLabel(path))});
  }
  return holders;
}

}  // namespace soe
