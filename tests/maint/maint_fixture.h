#pragma once
// Player files byte by byte for the maintenance tests, and a sysop console
// that remembers what every drawn frame showed.

#include <cstdint>
#include <string>
#include <vector>

#include "game/records/player_record.h"
#include "maint/maint_context.h"
#include "tests/support/scripted_console.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe::test {

// Offsets of the fields the pass changes, straight from the record layout.
inline constexpr size_t kUserNameAt = 0, kAliasAt = 30, kNumberAt = 48, kDeadAt = 70,
                        kHealthAt = 71, kOnlineAt = 126, kDaysAt = 127;

inline void PutInt16(PlayerRecordBytes& r, size_t at, int value) {
  r[at] = static_cast<uint8_t>(value & 0xFF);
  r[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline void PutText(PlayerRecordBytes& r, size_t at, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i) r[at + i] = i < text.size() ? text[i] : ' ';
}

// A record whose every byte is some pattern, so that a byte the pass
// should leave alone and does not shows up.
inline PlayerRecordBytes Player(int number, int daysAbsent, char online = 'N', char dead = 'N',
                                int health = 57) {
  PlayerRecordBytes r{};
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(number * 37 + i * 11 + 3);
  PutInt16(r, kNumberAt, number);
  r[kDeadAt] = static_cast<uint8_t>(dead);
  PutInt16(r, kHealthAt, health);
  r[kOnlineAt] = static_cast<uint8_t>(online);
  PutInt16(r, kDaysAt, daysAbsent);
  return r;
}

// What the pass makes of a player it keeps.
inline PlayerRecordBytes Revived(PlayerRecordBytes r, int daysAbsent) {
  r[kDeadAt] = 'N';
  PutInt16(r, kHealthAt, 100);
  PutInt16(r, kDaysAt, daysAbsent);
  return r;
}

// What it makes of a retired player kept in its place.
inline PlayerRecordBytes MarkedDeleted(PlayerRecordBytes r, int daysAbsent) {
  PutText(r, kUserNameAt, 30, "DELETED");
  PutText(r, kAliasAt, 18, "DELETED");
  PutInt16(r, kDaysAt, daysAbsent);
  return r;
}

inline std::vector<uint8_t> Concat(const std::vector<PlayerRecordBytes>& records) {
  std::vector<uint8_t> bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

inline void WritePlayers(const ScratchDir& dir, const std::vector<PlayerRecordBytes>& records) {
  dir.WriteBytes(kPlayerFileName, Concat(records));
}

inline std::vector<uint8_t> PlayerFileBytes(const ScratchDir& dir) {
  const std::string s = dir.Read(kPlayerFileName);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// The game directory of a test: MAIL present, the test clock, and a share
// retry that gives up at once.
struct MaintFixture {
  MaintFixture() { std::filesystem::create_directory(dir / "MAIL"); }
  ScratchDir dir;
  TestClock clock;
  MaintContext context{dir.path(), clock, ShareRetry{3, 0.11}};
};

// Remembers, at every frame drawn, the text of every row.
class RecordingConsole : public ScriptedConsole {
 public:
  void Present(const LocalScreen& screen) override {
    ScriptedConsole::Present(screen);
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) rows.push_back(screen.RowText(row));
    frames.push_back(rows);
    cells.push_back(screen.Cells());
  }
  Attribute AttributeIn(size_t frame, int row, int col) const {
    return cells.at(frame)[(row - 1) * kScreenCols + (col - 1)].attr;
  }
  bool AnyFrameShows(int row, int col, std::string_view text) const {
    for (const auto& rows : frames) {
      if (rows[row - 1].compare(col - 1, text.size(), text) == 0) return true;
    }
    return false;
  }
  std::vector<std::vector<std::string>> frames;
  std::vector<ScreenCells> cells;
};

}  // namespace soe::test
