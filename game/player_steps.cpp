// The caller's steps on the player file: every step opens "player.dat",
// does its work and closes it again; steps that only read share the lock
// with other nodes' look-ups. A search makes one pass over the file in
// blocks of records.

#include <algorithm>

#include "game/game.h"
#include "game/player_file.h"
#include "game/presence.h"
#include "game/umn_counter.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int16_t kDailyKnightBattles = 2;
constexpr int16_t kDailyArenaFights = 30;
constexpr size_t kUserNameWidth = PlayerRecordView::kUserNameWidth;
constexpr size_t kAliasWidth = PlayerRecordView::kAliasWidth;

// Record numbers are 16-bit: the last record the game can address.
constexpr int kLastRecordNumber = INT16_MAX;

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

// A name compares as it would be stored: cut to its field, trailing blanks
// removed, upper-cased.
std::string StoredForm(std::string_view name, size_t width) {
  return NormalizedName(name.substr(0, std::min(name.size(), width)));
}

// A name as the other players see it: colour codes shown as what they
// colour, blanks around it removed, upper-cased. "}}Victim" is Victim.
std::string SeenForm(std::string_view name) {
  const std::string shown = Door::ShownText(name);
  const size_t start = shown.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : NormalizedName(shown.substr(start));
}

// Whether a stored alias field shows as `wanted` (in seen form). A field
// without colour codes, nearly every one, shows as it is and is compared
// in place: the name check of a full file then makes no string per record.
bool AliasShowsAs(std::string_view field, std::string_view wanted) {
  if (Door::HasColourCodes(field)) return SeenForm(field) == wanted;
  const size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return wanted.empty();
  const size_t end = field.find_last_not_of(' ') + 1;
  const std::string_view shown = field.substr(start, end - start);
  return std::equal(shown.begin(), shown.end(), wanted.begin(), wanted.end(),
                    [](char stored, char w) { return AsciiUpper(stored) == w; });
}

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

}  // namespace

// The sysop is told once per visit in sagas.err of a file with more
// records than the game can number.
PlayerFile Game::OpenPlayerFile() { return PlayerFileHeldFor(PlayerFile::Access::kChange); }

PlayerFile Game::LookUpPlayerFile() { return PlayerFileHeldFor(PlayerFile::Access::kLookUp); }

PlayerFile Game::PlayerFileHeldFor(PlayerFile::Access access) {
  return PlayerFile(
      gameDir, door.shareRetries(), door.clock(),
      [this](int64_t count) {
        if (notedOversizedFile_) return;
        notedOversizedFile_ = true;
        NoteInErrorLog(std::string(kPlayerFileName) + " holds " + std::to_string(count) +
                       " records, those past " + std::to_string(kLastRecordNumber) +
                       " are ignored");
      },
      access);
}

PlayerFile Game::OpenPlayerFileForCaller() {
  PlayerFile file = OpenPlayerFile();
  record.Online = 'Y';
  return file;
}

// Each showing of the main menu saves, mostly with nothing changed: that
// is told under the shared lock, and only a change waits for the file
// alone. Once a save has found the record stored, the next one that has
// the same record to store and finds player.dat at the same version
// (nobody has written it since) needs no look at all.
void Game::SaveCurrentPlayer() {
  record.Online = 'Y';
  if (StillStored()) return;
  PlayerFile look = LookUpPlayerFile();
  const bool stored = look.Holds(CurrentRecord, record);
  if (stored) NoteStored(look);
  look.Close();
  if (stored) return;
  PlayerFile file = OpenPlayerFileForCaller();
  file.Write(CurrentRecord, record);
  NoteStored(file);
  file.Close();
}

bool Game::StillStored() const {
  return knownStored_ && knownStored_->recordNumber == CurrentRecord &&
         knownStored_->bytes == record.Encode() &&
         VersionAt(PathFor(kPlayerFileName)) == knownStored_->version;
}

void Game::NoteStored(const PlayerFile& file) {
  const FileVersion version = file.Version();
  // A version seen while its stamps were fresh may not show a write made
  // in the same step of the file system's clock: it is not noted.
  if (SettledWhenRead(version, fileClock_()))
    knownStored_ = KnownStored{CurrentRecord, record.Encode(), version};
  else
    knownStored_.reset();
}

void Game::ReloadCurrentPlayer() {
  PlayerFile file = LookUpPlayerFile();
  record = file.Read(CurrentRecord);
  record.Online = 'Y';
  file.Close();
}

// Equality of the stored forms, never a part of a name: a caller named JOHN
// must not play JOHN SMITH's character. Retired records are never matched.
// The same pass notes where Online flags are set, for the log-in's sweep.
bool Game::FindPlayer(std::string_view userName) {
  const std::string wanted = StoredForm(userName, kUserNameWidth);
  if (wanted.empty()) return false;
  std::optional<PlayerRecord> found;
  int foundAt = 0;
  onlineSeen_.clear();
  PlayerFile file = LookUpPlayerFile();
  file.ScanBlocks([&](int first, std::span<const uint8_t> block) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordSize) {
      const std::span<const uint8_t> bytes = block.subspan(at, kPlayerRecordSize);
      const int n = first + static_cast<int>(at / kPlayerRecordSize);
      if (!found && UserNameEquals(bytes, wanted)) {
        PlayerRecord candidate = PlayerRecord::Decode(bytes);
        if (!candidate.IsDeleted()) {
          found = std::move(candidate);
          foundAt = n;
          continue;
        }
      }
      const PlayerRecordView view(bytes);
      if (view.Online() != 'N') onlineSeen_.push_back({n, view.PlayerNumber()});
    }
    return true;
  });
  file.Close();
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
  PlayerFile file = LookUpPlayerFile();
  file.ScanBlocks([&](int, std::span<const uint8_t> block) {
    for (size_t at = 0; at < block.size() && !taken; at += kPlayerRecordSize)
      taken = AliasShowsAs(PlayerRecordView(block.subspan(at)).AliasField(), wanted);
    return !taken;
  });
  file.Close();
  return taken;
}

bool Game::PlayerFileFull() {
  PlayerFile file = LookUpPlayerFile();
  const bool full = file.Count() >= kLastRecordNumber;
  file.Close();
  return full;
}

// The player number is taken within the player file's open, after the
// count: a full file refuses the character before anything is written,
// umn.dat included.
bool Game::AppendNewCharacter(std::string_view alias) {
  PlayerFile file = OpenPlayerFileForCaller();
  const int count = file.Count();
  if (count >= kLastRecordNumber) {
    file.Close();
    return false;
  }
  const int16_t number = TakeNextPlayerNumber(gameDir, door.shareRetries(), door.clock());
  record = PlayerRecord::NewCharacter(door.caller().userName, alias, number);
  file.Write(count + 1, record);
  file.Close();
  return true;
}

// The records of `seen` whose player no node holds now, in file order:
// asked before the log-in takes the file, so that under its lock only
// these are asked again.
std::vector<int> Game::RecordsOfAbsentPlayers() const {
  std::vector<int> records;
  PresenceProbe presence(gameDir);
  for (const OnlineFlag& flag : onlineSeen_)
    if (flag.record != CurrentRecord && !presence.IsPresent(flag.playerNumber))
      records.push_back(flag.record);
  return records;
}

// Stores the caller's record and clears the Online flags that ended
// sessions left behind, within one exclusive open. A flag stays while its
// player's presence file is locked: that player is still in the game on
// another node. Only the flags the lookup saw are looked at again, and of
// those only where no node held the player just before; a flag set since
// is a player who took the presence lock first. The record stored is the
// file's own, read again within this open: another node's battle may have
// written it since the lookup, and with the presence lock now held no
// battle writes it after. False, with nothing written, when the record is
// no longer where the lookup found it (a maintenance pass moved the
// records).
bool Game::StoreLogInAndClearStaleFlags() {
  const std::vector<int> stale = RecordsOfAbsentPlayers();
  PlayerFile file = OpenPlayerFileForCaller();
  const int count = file.Count();
  if (CurrentRecord < 1) throw RunTimeError(err::kBadRecordNumber, 0, kPlayerFileName);
  const PlayerRecord stored = CurrentRecord <= count ? file.Read(CurrentRecord) : PlayerRecord{};
  // A pass that retired players may have moved the record, past the end
  // even.
  if (CurrentRecord > count || stored.IsDeleted() || stored.PlayerNumber != record.PlayerNumber ||
      NormalizedName(stored.UserName) != NormalizedName(record.UserName)) {
    file.Close();
    return false;
  }
  record = stored;
  const std::string today = door.clock().Now().Date();
  if (record.LastPlayed != today) ApplyDailyReset(record, today);
  record.Online = 'Y';
  file.Write(CurrentRecord, record);
  const auto within = std::span(stale).first(
      static_cast<size_t>(std::upper_bound(stale.begin(), stale.end(), count) - stale.begin()));
  // A log-in that a power failure takes back is made again at the next
  // one, so no node waits while it goes to the disk.
  if (within.empty()) {
    file.ReleaseThenClose();
    return true;
  }
  // The caller's record reaches the disk on its own: the flags need not.
  file.Sync();
  PresenceProbe presence(gameDir);
  file.Repair(within, [&](int, std::span<uint8_t> bytes) {
    const PlayerRecordView held(bytes);
    if (held.Online() == 'N' || presence.IsPresent(held.PlayerNumber())) return false;
    bytes[PlayerRecordView::kOnlineOffset] = 'N';
    return true;
  });
  file.Close();
  return true;
}

}  // namespace soe
