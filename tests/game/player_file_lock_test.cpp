// How the player file is locked: look-ups share it, changes hold it alone,
// nobody reads past a journal a killed node left, and the log-in's write
// checks again what its look-up saw.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/records/change_journal.h"
#include "platform/run_time_error.h"
#include "tests/game/game_session.h"
#include "tests/support/error_number.h"
#include "tests/support/test_clock.h"

namespace soe::test {
namespace {

// "player.dat" held by another node, as it would hold it.
SharedFile HeldByAnotherNode(const GameSession& s, SharedFile::Lock lock) {
  TestClock clock;
  return SharedFile::Open(s.harness.dir / kPlayerFileName, SharedFile::Mode::kReadWrite, lock,
                          SharedFile::Create::kNo, ShareRetry{}, clock);
}

PlayerRecord Flagged(PlayerRecord p) {
  p.Online = 'Y';
  return p;
}

void TakePresence(PresenceLock& lock, const GameSession& s, int number) {
  std::filesystem::create_directories(s.harness.dir / "ONLINE");
  ASSERT_TRUE(lock.Acquire(s.harness.dir / "ONLINE" / (std::to_string(number) + ".lck")));
}

// A file clock that makes every file of the test old.
int64_t AnHourAhead() { return SystemFileClock() + 3'600'000'000'000; }

// A menu save that finds the caller's record stored notes which version of
// player.dat held it. The next save of the same record skips the look while
// the file keeps that version; a version seen while its stamps were fresh
// is looked at again. A writer holding the file shows which save looks.
TEST(MenuSave, LooksAgainOnlyWhenTheFileMayHaveChangedSince) {
  const struct {
    FileClock fileClock;
    int errorWhileHeld;
  } cases[] = {{AnHourAhead, 0}, {SystemFileClock, err::kPermissionDenied}};
  for (const auto& c : cases) {
    GameSession s("Bert", "Eld Test BBS", c.fileClock);
    s.WritePlayers({Character("Ann", "Ann", 1), Character("Bert", "Bert", 2)});
    ASSERT_TRUE(s.game.FindPlayer("Bert"));
    s.game.SaveCurrentPlayer();  // Online from here on
    s.game.SaveCurrentPlayer();
    SharedFile writer = HeldByAnotherNode(s, SharedFile::Lock::kExclusive);
    EXPECT_EQ(ErrorNumberOf([&] { s.game.SaveCurrentPlayer(); }), c.errorWhileHeld);
  }
}

TEST(MenuSave, AWriteByAnotherNodeIsSeenHoweverOldTheFile) {
  GameSession s("Bert", "Eld Test BBS", AnHourAhead);
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Bert", "Bert", 2)});
  ASSERT_TRUE(s.game.FindPlayer("Bert"));
  s.game.SaveCurrentPlayer();
  {
    PlayerFile otherNode = s.game.OpenPlayerFile();  // Bert out of the game there
    otherNode.Write(2, Character("Bert", "Bert", 2));
    otherNode.Close();
  }
  // Stamped in another step of the clock than the save's own write.
  const struct timespec longAgo[2] = {{978307200, 0}, {978307200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (s.harness.dir / kPlayerFileName).c_str(), longAgo, 0), 0);
  s.game.SaveCurrentPlayer();
  EXPECT_EQ(s.Players()[1].Online, 'Y');
}

TEST(PlayerFileLock, LookUpsShareTheFileWhileAChangeWaitsForThem) {
  GameSession s("Bert");
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Bert", "Bert", 2)});
  ASSERT_TRUE(s.game.FindPlayer("Bert"));
  s.game.SaveCurrentPlayer();  // Online from here on
  {
    SharedFile reader = HeldByAnotherNode(s, SharedFile::Lock::kShared);
    EXPECT_TRUE(s.game.FindPlayer("Bert"));
    EXPECT_TRUE(s.game.AliasTaken("ann"));
    EXPECT_FALSE(s.game.PlayerFileFull());
    s.game.SaveCurrentPlayer();  // nothing changed: nothing to wait for
  }
  {
    PlayerFile otherNode = s.game.OpenPlayerFile();  // Bert out of the game there
    otherNode.Write(2, Character("Bert", "Bert", 2));
    otherNode.Close();
  }
  {
    SharedFile reader = HeldByAnotherNode(s, SharedFile::Lock::kShared);
    EXPECT_EQ(ErrorNumberOf([&] { s.game.SaveCurrentPlayer(); }), err::kPermissionDenied);
  }
  SharedFile writer = HeldByAnotherNode(s, SharedFile::Lock::kExclusive);
  EXPECT_EQ(ErrorNumberOf([&] { s.game.FindPlayer("Bert"); }), err::kPermissionDenied);
}

TEST(PlayerFileLock, WritingThroughALookUpIsBadFileMode) {
  GameSession s;
  s.WritePlayers({Character("Ann", "Ann", 1)});
  const std::string before = s.Read(kPlayerFileName);
  PlayerFile file = s.game.LookUpPlayerFile();
  const PlayerRecord ann = file.Read(1);
  ChangeSet change;
  change.WriteRecord(1, ann.Encode());
  const int one = 1;
  const std::vector<std::pair<std::string, std::function<void()>>> writes = {
      {"write", [&] { file.Write(1, ann); }},
      {"commit", [&] { file.Commit(change); }},
      {"repair",
       [&] {
         file.Repair(std::span<const int>(&one, 1), [](int, std::span<uint8_t>) { return true; });
       }},
  };
  for (const auto& [name, write] : writes)
    EXPECT_EQ(ErrorNumberOf(write), err::kBadFileMode) << name;
  file.Close();
  EXPECT_EQ(s.Read(kPlayerFileName), before);
}

// A commit killed after its journal was whole: the look-up completes it
// before it reads, so the caller it created is found, not created twice.
TEST(PlayerFileLock, LookUpCompletesAJournalLeftBehindBeforeItReads) {
  GameSession s("Bert");
  s.WritePlayers({Character("Ann", "Ann", 1)});
  ChangeSet killed;
  killed.WriteRecord(2, Character("Bert", "Sir Bert", 2).Encode());
  killed.ReplaceFile("umn.dat", " 3 \r\n");
  s.harness.dir.WriteBytes("player.jnl", EncodeJournal(killed));

  ASSERT_TRUE(s.game.FindPlayer("Bert"));
  EXPECT_EQ(s.game.currentRecordNumber(), 2);
  EXPECT_EQ(s.game.currentPlayer().Alias, "Sir Bert");
  EXPECT_EQ(s.Read("player.jnl"), "");
  EXPECT_EQ(s.Read("umn.dat"), " 3 \r\n");
  EXPECT_EQ(s.Players().size(), 2u);
}

// A nightly pass that retired a player between the look-up and the write
// moved the caller's record: the log-in writes nothing and the next
// look-up finds it at its new place.
TEST(PlayerFileLock, RecordMovedBetweenLookUpAndWriteIsFoundAgain) {
  GameSession s("Cara");
  const PlayerRecord ann = Flagged(Character("Ann", "Ann", 1));
  const PlayerRecord bert = Flagged(Character("Bert", "Bert", 2));
  PlayerRecord cara = Character("Cara", "Cara", 3);
  cara.LastPlayed = "03-13-2026";
  s.WritePlayers({ann, bert, cara});
  ASSERT_TRUE(s.game.FindPlayer("Cara"));
  ASSERT_EQ(s.game.currentRecordNumber(), 3);

  s.WritePlayers({bert, cara});  // Ann retired, the others moved up
  const std::string moved = s.Read(kPlayerFileName);
  ASSERT_TRUE(s.game.HoldPresence());
  EXPECT_FALSE(s.game.StoreLogInAndClearStaleFlags());
  EXPECT_EQ(s.Read(kPlayerFileName), moved);

  ASSERT_TRUE(s.game.FindPlayer("Cara"));
  EXPECT_EQ(s.game.currentRecordNumber(), 2);
  ASSERT_TRUE(s.game.StoreLogInAndClearStaleFlags());
  const auto players = s.Players();
  EXPECT_EQ(players[0].Online, 'N');  // Bert's flag, seen by the second look-up
  EXPECT_EQ(players[1].Online, 'Y');
  EXPECT_EQ(players[1].LastPlayed, kToday);
  EXPECT_EQ(players[1].ArenaFights, 30);
}

// The presence of a flag's player is asked again within the write: one who
// came into the game since the look-up keeps the flag, as does one whose
// flag was set only after the look-up.
TEST(PlayerFileLock, SweepKeepsFlagsOfPlayersWhoCameInAfterTheLookUp) {
  GameSession s("Dora");
  s.WritePlayers({Flagged(Character("Ann", "Ann", 1)), Flagged(Character("Bert", "Bert", 2)),
                  Character("Cara", "Cara", 3), Character("Dora", "Dora", 4)});
  ASSERT_TRUE(s.game.FindPlayer("Dora"));

  PlayerRecord cara = Character("Cara", "Cara", 3);
  cara.Online = 'Y';
  PresenceLock annsNode, carasNode;
  TakePresence(annsNode, s, 1);
  TakePresence(carasNode, s, 3);
  {
    PlayerFile file = s.game.OpenPlayerFile();
    file.Write(3, cara);
    file.Close();
  }
  ASSERT_TRUE(s.game.HoldPresence());
  ASSERT_TRUE(s.game.StoreLogInAndClearStaleFlags());
  const auto players = s.Players();
  EXPECT_EQ(players[0].Online, 'Y');  // Ann came in on another node
  EXPECT_EQ(players[1].Online, 'N');  // Bert's visit ended
  EXPECT_EQ(players[2].Online, 'Y');
  EXPECT_EQ(players[3].Online, 'Y');
}

}  // namespace
}  // namespace soe::test
