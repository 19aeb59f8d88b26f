/*
 * Runs the daily pass over a scratch player file and compares the bytes it leaves with the records
 * expected. The pass adds a day to an absence, short of the 16-bit limit; up to 13 the player is
 * revived, from 14 retired and the mailbox deleted. One online flag anywhere in the file decides
 * whether retired records are marked in place or dropped. Further tests cover a held file, a
 * missing mail directory and the lines shown; a pass that fails must leave the player file as it
 * was.
 */
#include "maint/daily_maintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "game/records/mailbox.h"
#include "platform/run_time_error.h"
#include "platform/shared_file.h"
#include "tests/maint/maint_fixture.h"

namespace soe::test {
namespace {

namespace fs = std::filesystem;

class DailyMaintenance : public MaintFixture, public testing::Test {
 protected:
  void WriteMailbox(int number) const {
    dir.Write((fs::path("MAIL") / MailboxPath("", number).filename()).string(), "mail\r\n");
  }
  bool MailboxExists(int number) const { return fs::exists(MailboxPath(dir.path(), number)); }
};

TEST_F(DailyMaintenance, CountsAbsenceAndRevivesWithEveryOtherByteUnchanged) {
  const auto twelve = Player(1, 12);
  const auto dead = Player(2, 0, 'N', 'Y', 0);
  // The count goes from -3 to -2 like any other, and neither the 'Q' nor the negative health keeps
  // the record from being revived.
  const auto odd = Player(3, -3, 'N', 'Q', -20);  // odd values from a damaged file
  WritePlayers(dir, {twelve, dead, odd});
  WriteMailbox(1);

  const MaintenanceTally tally = RunMaintenancePass(context);

  EXPECT_EQ(PlayerFileBytes(dir),
            Concat({Revived(twelve, 13), Revived(dead, 1), Revived(odd, -2)}));
  EXPECT_TRUE(MailboxExists(1));
  EXPECT_EQ(tally.revived, 3);
}

TEST_F(DailyMaintenance, OnlineFlagKeepsRetiredPlayersInPlaceAsDeleted) {
  // A flag left "Y" by a crashed node counts the same as a caller in the
  // game: nothing tells them apart here.
  const auto retired = Player(5, 13, 'N', 'Y', 0);
  // This flag stands after the retired record, so the pass cannot settle what happens to player 5
  // before it has seen the rest of the file.
  const auto online = Player(6, 2, 'Y');
  const auto after = Player(7, 0);
  WritePlayers(dir, {retired, online, after});
  WriteMailbox(5);
  WriteMailbox(7);

  const MaintenanceTally tally = RunMaintenancePass(context);

  EXPECT_EQ(PlayerFileBytes(dir),
            Concat({MarkedDeleted(retired, 14), Revived(online, 3), Revived(after, 1)}));
  EXPECT_FALSE(MailboxExists(5));
  EXPECT_TRUE(MailboxExists(7));
  EXPECT_EQ(tally.markedDeleted, 1);
}

TEST_F(DailyMaintenance, NobodyOnlineDropsRetiredPlayersAndMovesTheRestUp) {
  const auto first = Player(1, 3);
  const auto retired = Player(2, 13);  // no mailbox: deleting it is no error
  const auto deletedBefore = MarkedDeleted(Player(3, 20), 20);
  const auto last = Player(4, 0);
  WritePlayers(dir, {first, retired, deletedBefore, last});
  WriteMailbox(4);

  const MaintenanceTally tally = RunMaintenancePass(context);

  EXPECT_EQ(PlayerFileBytes(dir), Concat({Revived(first, 4), Revived(last, 1)}));
  EXPECT_TRUE(MailboxExists(4));
  EXPECT_EQ(tally.records, 4);
  // Counts the player retired today and the one already marked as deleted.
  EXPECT_EQ(tally.dropped, 2);
}

// In 16 bits 32767 + 1 would wrap to -32768, pass for a short absence and revive the player, so
// the count stays put. The second player is online to keep the retired record in the file for
// checking.
TEST_F(DailyMaintenance, LongestAbsenceStaysRetiredInsteadOfWrappingRound) {
  const auto ancient = Player(9, 32767);
  WritePlayers(dir, {ancient, Player(10, 0, 'Y')});
  RunMaintenancePass(context);
  const auto bytes = PlayerFileBytes(dir);
  ASSERT_EQ(bytes.size(), 2 * kPlayerRecordSize);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + kPlayerRecordSize),
            Concat({MarkedDeleted(ancient, 32767)}));
}

TEST_F(DailyMaintenance, MissingPlayerFileLeavesAnEmptyOne) {
  RunMaintenancePass(context);
  ASSERT_TRUE(dir.Exists(kPlayerFileName));
  EXPECT_EQ(fs::file_size(dir / kPlayerFileName), 0u);
}

TEST_F(DailyMaintenance, LeftoverWorkFileAddsNothingAndIsRemoved) {
  // Whole records, which would turn up in the result if the pass appended to this file instead of
  // starting it afresh.
  dir.WriteBytes("maint.tmp", Concat({Player(40, 1), Player(41, 1)}));
  const auto only = Player(1, 0);
  WritePlayers(dir, {only});
  RunMaintenancePass(context);
  EXPECT_EQ(PlayerFileBytes(dir), Concat({Revived(only, 1)}));
  EXPECT_FALSE(dir.Exists("maint.tmp"));
}

TEST_F(DailyMaintenance, NewFileKeepsThePermissionBits) {
  WritePlayers(dir, {Player(1, 0)});
  // Set with chmod because the umask does not alter it; the file the pass leaves must carry the
  // same bits.
  ASSERT_EQ(::chmod((dir / kPlayerFileName).c_str(), 0640), 0);
  RunMaintenancePass(context);
  struct stat st {};
  ASSERT_EQ(::stat((dir / kPlayerFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DailyMaintenance, MissingMailDirectoryStopsThePassWithTheFileUntouched) {
  // This removes only an empty directory, so no mailbox may be written first. A missing mailbox is
  // no error but a missing directory is, and it must stop the pass before any count is stored, or
  // a rerun would count the day twice.
  fs::remove(dir / "MAIL");
  WritePlayers(dir, {Player(1, 0), Player(2, 13)});
  const auto before = PlayerFileBytes(dir);
  try {
    RunMaintenancePass(context);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_NE(std::string(e.what()).find("MAIL"), std::string::npos) << e.what();
  }
  EXPECT_EQ(PlayerFileBytes(dir), before);
}

// A clock that lets another holder of the player file go once the pass
// has waited for it.
class ReleasingClock : public TestClock {
 public:
  std::optional<SharedFile> held;
  int sleeps = 0;
  // The first wait frees the file, so a later try can succeed; further calls find nothing held.
  void Sleep(double seconds) override {
    ++sleeps;
    held.reset();
    TestClock::Sleep(seconds);
  }
};

TEST_F(DailyMaintenance, WaitsWhileAnotherHoldsThePlayerFile) {
  const auto player = Player(1, 0);
  WritePlayers(dir, {player});
  ReleasingClock waiting;
  waiting.held = SharedFile::Open(dir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                                  SharedFile::Lock::kExclusive, SharedFile::Create::kNo,
                                  ShareRetry{}, waiting);
  // The pass has to wait on this clock, not the fixture's, since its Sleep is what frees the file.
  RunMaintenancePass(MaintContext{dir.path(), waiting, ShareRetry{3, 0.11}});
  // Proves that the pass met the lock and did not simply write past it.
  EXPECT_GE(waiting.sleeps, 1);
  EXPECT_EQ(PlayerFileBytes(dir), Concat({Revived(player, 1)}));
}

TEST_F(DailyMaintenance, GivesUpWithPermissionDeniedWhenTheLockNeverComes) {
  WritePlayers(dir, {Player(1, 0)});
  const auto before = PlayerFileBytes(dir);
  // Held until the test ends, so each retry fails. Holder and pass share one process, so the lock
  // must belong to the open file, not the process, for them to collide.
  SharedFile held =
      SharedFile::Open(dir / kPlayerFileName, SharedFile::Mode::kReadWrite,
                       SharedFile::Lock::kExclusive, SharedFile::Create::kNo, ShareRetry{}, clock);
  try {
    RunMaintenancePass(context);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), err::kPermissionDenied);
  }
  EXPECT_EQ(PlayerFileBytes(dir), before);
}

TEST_F(DailyMaintenance, UnattendedPlainTextLines) {
  std::ostringstream out;
  PlainTextOutput output(out);
  RunDailyMaintenance(context, output, true);
  EXPECT_EQ(out.str(),
            "Sagas of Eld Maintenance...\n\nPerforming Daily Maintenance for 03-14-2026\n\n"
            "Maintenance complete...\n   \n");
  EXPECT_DOUBLE_EQ(clock.slept(), 2.0);
}

TEST_F(DailyMaintenance, UnattendedOnTheScreenInItsColours) {
  LocalScreen screen;
  RecordingConsole console;
  ScreenOutput output(screen, console);
  RunDailyMaintenance(context, output, true);
  EXPECT_EQ(screen.RowText(1).substr(0, 27), "Sagas of Eld Maintenance...");
  EXPECT_EQ(screen.At(1, 1).attr, (Attribute{14, 0, false}));
  EXPECT_EQ(screen.RowText(3).substr(0, 43), "Performing Daily Maintenance for 03-14-2026");
  EXPECT_EQ(screen.At(3, 1).attr, (Attribute{15, 0, false}));
  // "Performing Daily Maintenance for " takes 33 columns, so the date, in its own colour, starts
  // in column 34.
  EXPECT_EQ(screen.At(3, 34).attr, (Attribute{11, 0, false}));
  EXPECT_EQ(screen.RowText(5).substr(0, 23), "Maintenance complete...");
  EXPECT_GE(console.presents(), 2);
}

TEST_F(DailyMaintenance, FromTheMenuItsLinesComeAndGoBelowTheBox) {
  LocalScreen screen;
  screen.PutText(16, 25, "box", Attribute{9, 1, false});
  RecordingConsole console;
  ScreenOutput output(screen, console);
  RunDailyMaintenance(context, output, false);
  // The lines are wiped before the call returns, so they can be found only in the recorded frames;
  // the screen itself must end with both rows blank and the box intact.
  EXPECT_TRUE(console.AnyFrameShows(18, 18, "Performing Daily Maintenance for 03-14-2026"));
  EXPECT_TRUE(console.AnyFrameShows(19, 28, "Maintenance complete..."));
  EXPECT_EQ(screen.RowText(18), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(19), std::string(80, ' '));
  EXPECT_EQ(screen.RowText(16).substr(24, 3), "box");
}

}  // namespace
}  // namespace soe::test
