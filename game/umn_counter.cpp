#include "game/umn_counter.h"

#include <charconv>

#include "platform/run_time_error.h"

namespace soe {

std::string EncodeCounter(int16_t next) {
  // A non-negative number is written with the blank BASIC puts before it.
  const std::string digits = std::to_string(next);
  return (next >= 0 ? " " : "") + digits + " \r\n";
}

std::optional<int16_t> ParseCounter(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  size_t end = text.find_first_of(" \r\n", start);
  const std::string_view number =
      text.substr(start, end == std::string_view::npos ? end : end - start);
  int16_t value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

bool CreateCounterIfMissing(const std::filesystem::path& gameDir, int16_t next) {
  const std::string content = EncodeCounter(next);
  return SharedFile::CreateExclusive(
      gameDir / kCounterFileName,
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
}

int16_t TakeNextPlayerNumber(const std::filesystem::path& gameDir, const ShareRetry& retry,
                             Clock& clock) {
  const auto path = gameDir / kCounterFileName;
  SharedFile counter =
      SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                       SharedFile::Create::kNo, retry, clock);
  const std::vector<uint8_t> bytes = counter.ReadAll();
  const auto number =
      ParseCounter(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!number) throw RunTimeError(err::kInputPastEnd, 0, kCounterFileName);
  if (*number == INT16_MAX) throw RunTimeError(err::kOverflow, 0, kCounterFileName);
  const std::string next = EncodeCounter(static_cast<int16_t>(*number + 1));
  // Rewritten in place under its lock and synced before the number is
  // used: the file is never renamed over while locked (which NFS does not
  // keep), and the new text, never shorter than the old, goes out in one
  // write within the first sector.
  counter.WriteAt(
      0, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(next.data()), next.size()));
  counter.Truncate(static_cast<int64_t>(next.size()));
  counter.SyncData();
  counter.Close();
  return *number;
}

}  // namespace soe
