// The player-file operations: every step opens "player.dat" exclusively,
// does its work and closes it again. Searches and the online sweep make
// one pass over the file in blocks of records.

#include <algorithm>

#include "game/game.h"
#include "game/presence.h"
#include "game/records/change_journal.h"
#include "game/umn_counter.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int16_t kDailyKnightBattles = 2;
constexpr int16_t kDailyArenaFights = 30;
constexpr size_t kUserNameWidth = PlayerRecordView::kUserNameWidth;
constexpr size_t kAliasWidth = PlayerRecordView::kAliasWidth;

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

// A name compares as it would be stored: cut to its field, trailing blanks
// removed, upper-cased.
std::string StoredForm(std::string_view name, size_t width) {
  return NormalizedName(name.substr(0, std::min(name.size(), width)));
}

// A name as the other players see it: colour codes shown as what they
// colour, blanks around it removed, upper-cased. "}}Victim" is Victim.
std::string SeenForm(std::string_view name) {
  const std::string shown = DoorSession::ShownText(name);
  const size_t start = shown.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : NormalizedName(shown.substr(start));
}

// Record numbers are 16-bit: the last record the game can address.
constexpr int kLastRecordNumber = INT16_MAX;

// Scans read the file in blocks of this many records into one buffer.
constexpr int kRecordsPerBlock = 4096;  // 528 KB: eight reads and writes of a full file

// The lookup compares the stored user name in place, so the scan over a
// full file decodes only the record it finds. `wanted` is in stored form,
// not empty. Most names are told apart by the blank after `wanted`'s last
// letter or by that letter itself, which many names sharing a first word
// ("USER 12", "USER 13") never are by their first letters.
bool UserNameEquals(std::span<const uint8_t> recordBytes, std::string_view wanted) {
  const std::string_view stored = PlayerRecordView(recordBytes).UserNameField();
  const size_t last = wanted.size() - 1;
  if (last + 1 < kUserNameWidth && stored[last + 1] != ' ') return false;
  if (AsciiUpper(stored[last]) != wanted[last]) return false;
  for (size_t i = 0; i < last; ++i)
    if (AsciiUpper(stored[i]) != wanted[i]) return false;
  for (size_t i = wanted.size(); i < kUserNameWidth; ++i)
    if (stored[i] != ' ') return false;
  return true;
}

// Reads the open file's `count` records block by block into one buffer:
// `visit(first, block)` with the number of the block's first record and
// its whole records, until it returns false.
template <typename Visit>
void ForEachBlock(const SharedFile& file, int count, Visit&& visit) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(kRecordsPerBlock, count)) *
                              kPlayerRecordSize);
  for (int first = 1; first <= count; first += kRecordsPerBlock) {
    const int inBlock = std::min(kRecordsPerBlock, count - first + 1);
    const std::span<uint8_t> block(buffer.data(), static_cast<size_t>(inBlock) * kPlayerRecordSize);
    if (file.ReadInto(OffsetOf(first), block) < block.size())
      throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
    if (!visit(first, block)) return;
  }
}

// The same one record at a time: `visit(n, bytes)`.
template <typename Visit>
void ForEachRecord(const SharedFile& file, int count, Visit&& visit) {
  ForEachBlock(file, count, [&](int first, std::span<const uint8_t> block) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize)
      if (!visit(first + static_cast<int>(at / kPlayerRecordSize),
                 block.subspan(at, kPlayerRecordSize)))
        return false;
    return true;
  });
}

// The player file of an operation that needs it open; using it closed is
// the run-time error of a file number that names no open file.
const SharedFile& Opened(const std::optional<SharedFile>& file) {
  if (!file) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  return *file;
}

}  // namespace

// Whoever takes the lock first completes a change that a killed node left
// in the journal.
void Game::OpenPlayerFile() {
  playerFile_.reset();
  playerFileWritten_ = false;
  playerFile_.emplace(SharedFile::Open(PathFor(kPlayerFileName), SharedFile::Mode::kReadWrite,
                                       SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                       door.shareRetry, door.clock()));
  RecoverChanges(*playerFile_, gameDir, door.shareRetry, door.clock());
}

void Game::ReopenPlayerFile() {
  OpenPlayerFile();
  record.Online = 'Y';
}

// A file with more records than the game can number (grown by another
// program) is still played: the records past the last number are left
// alone, and the sysop is told once per visit in sagas.err.
int16_t Game::PlayerCount() const {
  if (!playerFile_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  const int64_t count = playerFile_->Size() / static_cast<int64_t>(kPlayerRecordSize);
  if (count <= kLastRecordNumber) return static_cast<int16_t>(count);
  if (!notedOversizedFile_) {
    notedOversizedFile_ = true;
    NoteInErrorLog(std::string(kPlayerFileName) + " holds " + std::to_string(count) +
                   " records, those past " + std::to_string(kLastRecordNumber) + " are ignored");
  }
  return kLastRecordNumber;
}

PlayerRecord Game::ReadRecord(int n) const {
  if (n < 1 || n > PlayerCount()) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const auto bytes = playerFile_->ReadAt(OffsetOf(n), kPlayerRecordSize);
  if (bytes.size() < kPlayerRecordSize) throw RunTimeError(err::kInputPastEnd, 0, kPlayerFileName);
  return PlayerRecord::Decode(bytes);
}

void Game::ReadPlayer(int n) { record = ReadRecord(n); }

// Writing past the record after the last would fill the gap with blank
// players, so it is refused.
// A record across two pages goes through the journal: a power loss in
// its write could leave it half old.
void Game::WritePlayer(int n) {
  if (n < 1 || n > PlayerCount() + 1 || n > kLastRecordNumber)
    throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecordBytes bytes = record.Encode();
  // The main menu saves the player each time it is shown, mostly with
  // nothing changed: a record the file already holds is not written, so
  // it costs no write and no sync.
  if (n <= PlayerCount()) {
    const std::vector<uint8_t> held = playerFile_->ReadAt(OffsetOf(n), bytes.size());
    if (std::equal(held.begin(), held.end(), bytes.begin(), bytes.end())) return;
  }
  if (RecordStraddlesPage(n)) {
    ChangeSet change;
    change.WriteRecord(n, bytes);
    CommitChanges(change);
    return;
  }
  playerFile_->WriteAt(OffsetOf(n), bytes);
  playerFileWritten_ = true;
}

void Game::CommitChanges(const ChangeSet& changes) {
  if (!playerFile_) throw RunTimeError(err::kBadFileNumber, 0, kPlayerFileName);
  soe::CommitChanges(*playerFile_, gameDir, changes, door.shareRetry, door.clock());
}

void Game::ClosePlayerFile() {
  if (playerFile_) {
    if (playerFileWritten_) playerFile_->SyncData();
    playerFile_->Close();
  }
  playerFile_.reset();
  playerFileWritten_ = false;
}

void Game::AbandonPlayerFile() {
  playerFile_.reset();
  playerFileWritten_ = false;
}

void Game::SaveCurrentPlayer() {
  ReopenPlayerFile();
  WritePlayer(CurrentRecord);
  ClosePlayerFile();
}

void Game::ReloadCurrentPlayer() {
  ReopenPlayerFile();
  ReadPlayer(CurrentRecord);
  record.Online = 'Y';
  ClosePlayerFile();
}

void Game::ScanPlayers(const std::function<bool(int, std::span<const uint8_t>)>& visit) const {
  ForEachRecord(Opened(playerFile_), PlayerCount(), visit);
}

void Game::ScanPlayerBlocks(const std::function<bool(int, std::span<const uint8_t>)>& visit) const {
  ForEachBlock(Opened(playerFile_), PlayerCount(), visit);
}

std::vector<PlayerRecord> Game::ReadAllPlayers() const {
  std::vector<PlayerRecord> players;
  players.reserve(static_cast<size_t>(PlayerCount()));
  ScanPlayers([&](int, std::span<const uint8_t> bytes) {
    players.push_back(PlayerRecord::Decode(bytes));
    return true;
  });
  return players;
}

// Equality of the stored forms, never a part of a name: a caller named JOHN
// must not play JOHN SMITH's character. Retired records are never matched.
bool Game::FindPlayer(std::string_view userName) {
  const std::string wanted = StoredForm(userName, kUserNameWidth);
  if (wanted.empty()) return false;
  std::optional<PlayerRecord> found;
  int foundAt = 0;
  OpenPlayerFile();
  ForEachRecord(Opened(playerFile_), PlayerCount(), [&](int n, std::span<const uint8_t> bytes) {
    if (!UserNameEquals(bytes, wanted)) return true;
    PlayerRecord candidate = PlayerRecord::Decode(bytes);
    if (candidate.IsDeleted()) return true;
    found = std::move(candidate);
    foundAt = n;
    return false;
  });
  ClosePlayerFile();
  if (!found) return false;
  const std::string today = door.clock().Now().Date();
  if (found->LastPlayed != today) ApplyDailyReset(*found, today);
  found->Online = 'Y';
  record = std::move(*found);
  CurrentRecord = static_cast<int16_t>(foundAt);
  return true;
}

// "DELETED" in any letter case is taken: a character of that name would be
// taken for a retired one.
// Names are compared as they are shown: a name that shows the same text as
// another, its colour codes aside, would pass for it in every list, battle
// and message.
bool Game::AliasTaken(std::string_view alias) {
  const std::string wanted = SeenForm(StoredForm(alias, kAliasWidth));
  if (wanted == kDeletedName) return true;
  bool taken = false;
  OpenPlayerFile();
  ForEachRecord(Opened(playerFile_), PlayerCount(), [&](int, std::span<const uint8_t> bytes) {
    taken = SeenForm(PlayerRecordView(bytes).AliasField()) == wanted;
    return !taken;
  });
  ClosePlayerFile();
  return taken;
}

void Game::AppendPlayer() {
  ReopenPlayerFile();
  WritePlayer(PlayerCount() + 1);
  ClosePlayerFile();
}

bool Game::PlayerFileFull() {
  OpenPlayerFile();
  const bool full = PlayerCount() >= kLastRecordNumber;
  ClosePlayerFile();
  return full;
}

// The player number is taken within the player file's open, after the
// count: a full file refuses the character before anything is written,
// umn.dat included.
bool Game::AppendNewCharacter(std::string_view alias) {
  ReopenPlayerFile();
  const int count = PlayerCount();
  if (count >= kLastRecordNumber) {
    ClosePlayerFile();
    return false;
  }
  const int16_t number = TakeNextPlayerNumber(gameDir, door.shareRetry, door.clock());
  record = PlayerRecord::NewCharacter(door.user.userName, alias, number);
  WritePlayer(count + 1);
  ClosePlayerFile();
  return true;
}

// Stores the caller's record and clears the Online flags that ended
// sessions left behind, in one pass over the file within one open. A flag
// stays while its player's presence file is locked: that player is still
// in the game on another node. The record stored is the file's own, read
// again within this open: another node's battle may have written it since
// the lookup, and with the presence lock now held no battle writes it
// after. False, with nothing written, when the record is no longer where
// the lookup found it (a maintenance pass moved the records).
bool Game::StoreLogInAndClearStaleFlags() {
  ReopenPlayerFile();
  const int count = PlayerCount();
  if (CurrentRecord < 1 || CurrentRecord > count)
    throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecord found = record;
  ReadPlayer(CurrentRecord);
  if (record.IsDeleted() || record.PlayerNumber != found.PlayerNumber ||
      NormalizedName(record.UserName) != NormalizedName(found.UserName)) {
    record = found;
    ClosePlayerFile();
    return false;
  }
  const std::string today = door.clock().Now().Date();
  if (record.LastPlayed != today) ApplyDailyReset(record, today);
  record.Online = 'Y';
  WritePlayer(CurrentRecord);
  PresenceProbe presence(gameDir);
  ForEachBlock(*playerFile_, count, [&](int first, std::span<uint8_t> block) {
    // One write per block, from its first cleared record to its last.
    size_t changedFrom = block.size(), changedTo = 0;
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize) {
      if (first + static_cast<int>(at / kPlayerRecordSize) == CurrentRecord) continue;
      const PlayerRecordView stored(block.subspan(at, kPlayerRecordSize));
      if (stored.Online() == 'N' || presence.IsPresent(stored.PlayerNumber())) continue;
      block[at + PlayerRecordView::kOnlineOffset] = 'N';
      changedFrom = std::min(changedFrom, at);
      changedTo = at + kPlayerRecordSize;
    }
    if (changedTo > 0) {
      playerFile_->WriteAt(OffsetOf(first) + static_cast<int64_t>(changedFrom),
                           block.subspan(changedFrom, changedTo - changedFrom));
      playerFileWritten_ = true;
    }
    return true;
  });
  ClosePlayerFile();
  return true;
}

}  // namespace soe
