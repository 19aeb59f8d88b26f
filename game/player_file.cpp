// The player-file operations: every step opens "player.dat" exclusively,
// does its work and closes it again. Searches read the whole file in one
// call and work on that buffer.

#include <algorithm>

#include "game/game.h"
#include "game/presence.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int16_t kDailyKnightBattles = 2;
constexpr int16_t kDailyArenaFights = 30;

// The per-day allowances, refreshed at a caller's first log-in of a day.
void ApplyDailyReset(PlayerRecord& r, const std::string& today) {
  r.Health = 100;
  r.LastPlayed = today;
  r.DaysAbsent = 0;
  r.Dead = 'N';
  r.HadDrink = 'N';
  r.PlayedDice = 'N';
  r.PlayedHiLo = 'N';
  r.ArenaFights = kDailyArenaFights;
  r.KnightBattles = kDailyKnightBattles;
}

int64_t OffsetOf(int n) { return static_cast<int64_t>(n - 1) * kPlayerRecordSize; }

std::span<const uint8_t> RecordBytes(const std::vector<uint8_t>& all, int n) {
  return std::span<const uint8_t>(all).subspan(static_cast<size_t>(OffsetOf(n)), kPlayerRecordSize);
}

int RecordsIn(const std::vector<uint8_t>& all) {
  return static_cast<int>(all.size() / kPlayerRecordSize);
}

constexpr size_t kUserNameWidth = 30;
constexpr size_t kAliasWidth = 18;

// A name compares as it would be stored: cut to its field, trailing blanks
// removed, upper-cased.
std::string StoredForm(std::string_view name, size_t width) {
  return NormalizedName(name.substr(0, std::min(name.size(), width)));
}

constexpr size_t kOnlineOffset = 126;

}  // namespace

void Game::OpenPlayerFile() {
  playerFile_.reset();
  playerFile_.emplace(SharedFile::Open(PathFor(kPlayerFileName), SharedFile::Mode::kReadWrite,
                                       SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                       door.shareRetry, door.clock()));
}

void Game::ReopenPlayerFile() {
  OpenPlayerFile();
  record.Online = 'Y';
}

int16_t Game::PlayerCount() const {
  if (!playerFile_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  const int64_t count = playerFile_->Size() / static_cast<int64_t>(kPlayerRecordSize);
  // Record numbers are 16-bit; a larger file cannot be addressed.
  if (count > INT16_MAX) throw RunTimeError(err::kOverflow, 0, kPlayerFileName);
  return static_cast<int16_t>(count);
}

void Game::ReadPlayer(int n) {
  if (n < 1 || n > PlayerCount()) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const auto bytes = playerFile_->ReadAt(OffsetOf(n), kPlayerRecordSize);
  if (bytes.size() < kPlayerRecordSize) throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
  record = PlayerRecord::Decode(bytes);
}

// Writing past the record after the last would fill the gap with blank
// players, so it is refused.
void Game::WritePlayer(int n) {
  if (n < 1 || n > PlayerCount() + 1) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecordBytes bytes = record.Encode();
  playerFile_->WriteAt(OffsetOf(n), bytes);
}

void Game::ClosePlayerFile() {
  if (playerFile_) playerFile_->Close();
  playerFile_.reset();
}

void Game::SaveCurrentPlayer() {
  ReopenPlayerFile();
  WritePlayer(CurrentRecord);
  ClosePlayerFile();
}

std::vector<PlayerRecord> Game::ReadAllPlayers() const {
  if (!playerFile_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  const std::vector<uint8_t> all = playerFile_->ReadAll();
  std::vector<PlayerRecord> players;
  const int count = RecordsIn(all);
  players.reserve(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) players.push_back(PlayerRecord::Decode(RecordBytes(all, n)));
  return players;
}

// Equality of the stored forms, never a part of a name: a caller named JOHN
// must not play JOHN SMITH's character. Retired records are never matched.
bool Game::FindPlayer(std::string_view userName) {
  const std::string wanted = StoredForm(userName, kUserNameWidth);
  if (wanted.empty()) return false;
  const std::string today = door.clock().Now().Date();
  OpenPlayerFile();
  const std::vector<uint8_t> all = playerFile_->ReadAll();
  ClosePlayerFile();
  const int count = std::min(RecordsIn(all), static_cast<int>(INT16_MAX));
  for (int n = 1; n <= count; ++n) {
    PlayerRecord candidate = PlayerRecord::Decode(RecordBytes(all, n));
    if (candidate.IsDeleted()) continue;
    if (NormalizedName(candidate.UserName) != wanted) continue;
    if (candidate.LastPlayed != today) ApplyDailyReset(candidate, today);
    candidate.Online = 'Y';
    record = std::move(candidate);
    CurrentRecord = static_cast<int16_t>(n);
    return true;
  }
  return false;
}

// "DELETED" in any letter case is taken: a character of that name would be
// taken for a retired one.
bool Game::AliasTaken(std::string_view alias) {
  const std::string wanted = StoredForm(alias, kAliasWidth);
  if (wanted == kDeletedName) return true;
  OpenPlayerFile();
  const std::vector<PlayerRecord> players = ReadAllPlayers();
  ClosePlayerFile();
  return std::any_of(players.begin(), players.end(),
                     [&](const PlayerRecord& p) { return NormalizedName(p.Alias) == wanted; });
}

void Game::AppendPlayer() {
  ReopenPlayerFile();
  WritePlayer(PlayerCount() + 1);
  ClosePlayerFile();
}

// Stores the caller's record and clears the Online flags that ended
// sessions left behind, in one read and one write within one open. A flag
// stays while its player's presence file is locked: that player is still
// in the game on another node.
void Game::StoreLogInAndClearStaleFlags() {
  ReopenPlayerFile();
  std::vector<uint8_t> all = playerFile_->ReadAll();
  const int count = RecordsIn(all);
  if (CurrentRecord < 1 || CurrentRecord > count)
    throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecordBytes own = record.Encode();
  std::copy(own.begin(), own.end(), all.begin() + OffsetOf(CurrentRecord));
  size_t firstChanged = static_cast<size_t>(OffsetOf(CurrentRecord));
  size_t endChanged = firstChanged + kPlayerRecordSize;
  for (int n = 1; n <= count; ++n) {
    if (n == CurrentRecord) continue;
    const size_t at = static_cast<size_t>(OffsetOf(n));
    if (all[at + kOnlineOffset] == 'N') continue;
    const PlayerRecord other = PlayerRecord::Decode(RecordBytes(all, n));
    if (PlayerIsPresent(gameDir, other.PlayerNumber)) continue;
    all[at + kOnlineOffset] = 'N';
    firstChanged = std::min(firstChanged, at);
    endChanged = std::max(endChanged, at + kPlayerRecordSize);
  }
  playerFile_->WriteAt(static_cast<int64_t>(firstChanged),
                       std::span<const uint8_t>(all).subspan(firstChanged, endChanged - firstChanged));
  ClosePlayerFile();
}

}  // namespace soe
