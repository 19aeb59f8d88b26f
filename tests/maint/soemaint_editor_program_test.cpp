// The player editor's command-line forms and the list of who is in the
// game, run as the real soemaint binary from a script: no terminal, the
// lines on standard output and the refusals on standard error, and the
// bytes of player.dat after every run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>

#include "game/records/presence_file.h"
#include "tests/maint/editor_fixture.h"

namespace soe::test {
namespace {

std::string SoemaintPath() { return std::string(SOE_BINARY_DIR) + "/bin/soemaint"; }

// What one run left behind. The status stays -1 when the pipes could not be made or the child did
// not exit by itself, for example when a signal ended it, so no expected status matches by
// accident.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Drains both pipes until the child has closed them.
void Collect(int outFd, int errFd, Outcome& outcome) {
  // Both pipes are watched together: read one after the other, a child that filled the second
  // would block on its write and never close the first.
  std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  int open = 2;
  while (open > 0 && ::poll(fds.data(), fds.size(), 10000) > 0) {
    for (size_t i = 0; i < fds.size(); ++i) {
      // Any event counts, not just POLLIN: when the writer closes, poll may report POLLHUP alone,
      // and only the read that follows tells the end of the output.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        // poll skips a negative descriptor, so the finished pipe no longer wakes the loop. The
        // descriptor itself is closed by RunSoemaint.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
}

// soemaint in `dir` with `args`, as cron or a script runs it.
Outcome RunSoemaint(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  int out[2], err[2];
  // With O_CLOEXEC the child loses these pipe descriptors at execv. The copies dup2 makes on 1 and
  // 2 do not inherit the flag, so they are the only write ends the new program holds.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  const std::string program = SoemaintPath();
  // The pointers refer to program and args, which live past the fork. execv wants non-const
  // pointers but does not write through them, and needs the null at the end.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // no controlling terminal
    // A read from standard input meets the end of file at once instead of waiting for a keyboard.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // The game directory is handed over as the current directory. _exit leaves without running the
    // test program's exit handlers or flushing its copied buffers, and 126 and 127 keep a failed
    // chdir apart from a failed execv.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent's write ends had to be closed first: while they are open, the reads never see the
  // end of the output.
  Outcome outcome;
  Collect(out[0], err[0], outcome);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  // Waited for only after draining, since a child stuck on a full pipe cannot exit.
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
    outcome.status = WEXITSTATUS(status);
  return outcome;
}

class SoemaintEditor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(SoemaintPath())) << "build soemaint before its tests";
    std::filesystem::create_directory(game.dir / kPresenceDirName);
  }
  Outcome Run(const std::vector<std::string>& args) { return RunSoemaint(game.dir.path(), args); }
  // Holds Lady Ann's presence lock as her node would, labelled with `node`.
  void LadyAnnPlaysOnNode(int node) {
    // Player 7 is Lady Ann in ThreePlayers. The lock is taken by the test process, so soemaint
    // meets it as one held by another process.
    ASSERT_TRUE(ladyAnn.Acquire(PresencePath(game.dir.path(), 7)));
    ASSERT_TRUE(ladyAnn.Label(PresenceLabel(node)));
  }

  MaintFixture game;
  // A member, so that the lock outlives the helper that takes it.
  PresenceLock ladyAnn;
};

TEST_F(SoemaintEditor, ChangesWithinTheLimitsTouchOnlyTheirBytes) {
  const struct {
    std::vector<std::string> changes;
    std::function<void(PlayerRecordBytes&)> expect;
  } cases[] = {
      {{"gold=5000"}, [](PlayerRecordBytes& r) { PutInt32(r, kGoldAt, 5000); }},
      {{"GOLD=2147483647", "experience=0"},
       [](PlayerRecordBytes& r) {
         PutInt32(r, kGoldAt, 2147483647);
         PutInt32(r, kExperienceAt, 0);
       }},
      {{"level=10", "health=0", "dead=y", "battles=0", "fights=30", "drink=Y", "dice=n", "hilo=y"},
       [](PlayerRecordBytes& r) {
         PutInt16(r, kLevelAt, 10);
         PutInt16(r, kHealthAt, 0);
         // Letters are accepted in either case and stored as capitals: dead=y becomes Y, dice=n
         // becomes N.
         r[kDeadAt] = 'Y';
         PutInt16(r, kBattlesAt, 0);
         PutInt16(r, kFightsAt, 30);
         r[kDrinkAt] = 'Y';
         r[kDiceAt] = 'N';
         r[kHiLoAt] = 'Y';
       }},
      {{"level=1", "health=100", "battles=2", "fights=0"},
       [](PlayerRecordBytes& r) {
         PutInt16(r, kLevelAt, 1);
         PutInt16(r, kHealthAt, 100);
         PutInt16(r, kBattlesAt, 2);
         PutInt16(r, kFightsAt, 0);
       }},
  };
  for (const auto& c : cases) {
    WritePlayers(game.dir, ThreePlayers());
    std::vector<std::string> args{"/e", "lady ann"};
    args.insert(args.end(), c.changes.begin(), c.changes.end());
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 0) << c.changes.front() << outcome.err;
    auto expected = ThreePlayers();
    c.expect(expected[1]);
    EXPECT_EQ(PlayerFileBytes(game.dir), Concat(expected)) << c.changes.front();
    // rfind with position 0 tests only the start of the text. The name shown is the stored alias,
    // not the lady ann that was typed.
    EXPECT_EQ(outcome.out.rfind("Lady Ann: ", 0), 0u) << outcome.out;
  }
}

TEST_F(SoemaintEditor, ValuesOutsideTheLimitsAreRefusedAndNothingIsWritten) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"gold=-1"}, "gold must be 0 to 2147483647, not \"-1\"; nothing was changed"},
      {{"gold=2147483648"}, "gold must be 0 to 2147483647, not \"2147483648\""},
      {{"gold=12a"}, "not \"12a\""},
      {{"gold="}, "not \"\""},
      {{"gold= 5"}, "not \" 5\""},
      {{"gold=+5"}, "not \"+5\""},
      {{"level=0"}, "level must be 1 to 10, not \"0\""},
      {{"level=11"}, "level must be 1 to 10"},
      {{"health=101"}, "health must be 0 to 100"},
      {{"health=-1"}, "health must be 0 to 100"},
      {{"battles=3"}, "battles must be 0 to 2"},
      {{"fights=31"}, "fights must be 0 to 30"},
      {{"dead=X"}, "dead must be Y or N, not \"X\""},
      {{"drink=yes"}, "drink must be Y or N"},
      {{"gold=5", "level=11"}, "level must be 1 to 10, not \"11\"; nothing was changed"},
      {{"weapon=Sword"}, "\"weapon\": no such field (the fields are gold, experience, level"},
      {{"Ann"}, "\"Ann\": not field=value (an alias with blanks goes in quotes)"},
  };
  WritePlayers(game.dir, ThreePlayers());
  // One copy serves all cases, as none of them may change the file. That includes gold=5 with
  // level=11: the good change must not be written when a later one is refused.
  const std::vector<uint8_t> before = PlayerFileBytes(game.dir);
  for (const auto& c : cases) {
    std::vector<std::string> args{"/E", "Lady Ann"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, 2) << c.args.front();
    EXPECT_EQ(outcome.err.rfind("soemaint: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.line), std::string::npos) << outcome.err;
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(PlayerFileBytes(game.dir), before) << c.args.front();
  }
}

TEST_F(SoemaintEditor, APlayerInTheGameOrUnknownIsRefused) {
  WritePlayers(game.dir, ThreePlayers());
  game.dir.Write("MAIL/m7.dat", "a message\r\n");
  const std::vector<uint8_t> before = PlayerFileBytes(game.dir);
  LadyAnnPlaysOnNode(2);
  for (const auto& change : {"gold=1", "retire"}) {
    const Outcome outcome = Run({"/E", "Lady Ann", change});
    EXPECT_EQ(outcome.status, 2) << change;
    EXPECT_EQ(outcome.err, "soemaint: Lady Ann is in the game now; nothing was changed\n");
    EXPECT_EQ(PlayerFileBytes(game.dir), before) << change;
  }
  EXPECT_TRUE(game.dir.Exists("MAIL/m7.dat"));
  EXPECT_EQ(Run({"/E", "#7", "gold=1"}).err,
            "soemaint: Lady Ann is in the game now; nothing was changed\n");
  // Another player is not held up by her.
  EXPECT_EQ(Run({"/E", "bob", "gold=1"}).status, 0);
  auto bobChanged = ThreePlayers();
  PutInt32(bobChanged[2], kGoldAt, 1);
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat(bobChanged));
  // The old value 1 comes from the run before, and #9 reaches the same Bob as the alias did.
  EXPECT_EQ(Run({"/E", "#9", "gold=2"}).out, "Bob: gold 1 -> 2\n");
  // Only the whole alias matches here; /L, in contrast, finds part of a name.
  const Outcome unknown = Run({"/E", "Lady", "gold=1"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "soemaint: no player named \"Lady\"; nothing was changed\n");
}

TEST_F(SoemaintEditor, RetiringDropsTheRecordAndTheMailboxLikeTheNightlyPass) {
  WritePlayers(game.dir, ThreePlayers());
  game.dir.Write("MAIL/m7.dat", "for Lady Ann\r\n");
  game.dir.Write("MAIL/m9.dat", "for Bob\r\n");
  const Outcome outcome = Run({"/E", "Lady Ann", "retire"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out,
            "Lady Ann (player 7) retired, the mailbox deleted; the record is gone from "
            "player.dat\n");
  const auto players = ThreePlayers();
  // The record in the middle is cut out and Bob's follows Lancelot's directly; his mailbox, named
  // by his number, stays.
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat({players[0], players[2]}));
  EXPECT_FALSE(game.dir.Exists("MAIL/m7.dat"));
  EXPECT_TRUE(game.dir.Exists("MAIL/m9.dat"));
}

TEST_F(SoemaintEditor, RetiringWhileSomeoneIsOnlineKeepsTheRecordAsDeleted) {
  WritePlayers(game.dir, ThreePlayers('Y'));
  const Outcome outcome = Run({"/E", "Lady Ann", "RETIRE"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("the record stays as DELETED while someone is online"),
            std::string::npos);
  // MarkedDeleted does not fit here: it also sets the days absent, which a retirement from the
  // command line leaves as they were.
  auto expected = ThreePlayers('Y');
  PutText(expected[1], kUserNameAt, 30, "DELETED");
  PutText(expected[1], kAliasAt, 18, "DELETED");
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat(expected));
  // A retired player is no longer there to change.
  EXPECT_EQ(Run({"/E", "Lady Ann", "gold=1"}).status, 2);
  EXPECT_EQ(Run({"/E", "DELETED"}).status, 2);
}

TEST_F(SoemaintEditor, ListsFindsAndShowsPlayers) {
  auto players = ThreePlayers();
  // Esc [2J is the terminal sequence that clears the screen. In code page 437 the Esc byte shows
  // as a left arrow, which is what the output must contain instead.
  players.push_back(Named(12, "Evil\x1b[2J", "MALLORY"));
  PlayerRecordBytes& evil = players.back();
  for (auto& r : players) {
    PutInt16(r, kLevelAt, 2);
    PutInt32(r, kExperienceAt, 81000);
    PutInt32(r, kGoldAt, 1234);
  }
  // Flag bytes that are neither Y nor N must come out as glyphs too, in the list's Dead column and
  // in the /E view.
  evil[kDeadAt] = evil[kOnlineAt] = evil[kDrinkAt] = '\x1b';
  WritePlayers(game.dir, players);
  LadyAnnPlaysOnNode(4);
  const std::string header =
      "  No.  Alias               Level  Experience        Gold  Health  Dead\n";
  const std::string numbers = "      2       81000        1234      57  N";
  // "an" is in Lancelot and in Lady Ann; "jones" in Lady Ann's user name.
  EXPECT_EQ(Run({"/L", "an"}).out, header + "    3  Sir Lancelot      " + numbers + "\n" +
                                       "    7  Lady Ann          " + numbers +
                                       "     in the game\n");
  EXPECT_EQ(Run({"/l", "jones"}).out,
            header + "    7  Lady Ann          " + numbers + "     in the game\n");
  EXPECT_EQ(Run({"/L", "zzz"}).out, "No player matches \"zzz\".\n");
  // A caller's name reaches the sysop's terminal as glyphs, never as controls.
  const Outcome all = Run({"/L"});
  EXPECT_EQ(all.out.find('\x1b'), std::string::npos);
  EXPECT_NE(all.out.find("   12  Evil\u2190[2J                2       81000        1234      57  "
                         "\u2190"),
            std::string::npos)
      << all.out;
  // Typed as the terminal shows it, or by number.
  for (const char* typed : {"Evil\u2190[2J", "#12"}) {
    const Outcome evilShown = Run({"/E", typed});
    EXPECT_EQ(evilShown.status, 0) << typed << evilShown.err;
    EXPECT_EQ(evilShown.out.find('\x1b'), std::string::npos);
    EXPECT_NE(evilShown.out.find("  drink         \u2190"), std::string::npos) << evilShown.out;
  }
  // No player 99 or 0, no digits, trailing text, and a number too large for the record's 16 bits:
  // each is reported as an unknown name, quoted as typed.
  for (const char* typed : {"#99", "#0", "#", "#12x", "#99999"}) {
    const Outcome none = Run({"/E", typed});
    EXPECT_EQ(none.status, 2) << typed;
    EXPECT_EQ(none.err.rfind("soemaint: no player named \"" + std::string(typed) + "\"", 0), 0u)
        << none.err;
  }

  // With no change given, /E only shows the player. Lancelot is number 3 but record 1: records are
  // counted from one, in file order.
  const Outcome shown = Run({"/E", "sir lancelot"});
  EXPECT_EQ(shown.status, 0);
  for (const char* line :
       {"Sir Lancelot, player 3 (record 1 of player.dat)\n", "  user name     JOHN SMITH\n",
        "  in the game   no\n", "  gold          1234          0 to 2147483647\n",
        "  level         2             1 to 10\n", "  dead          N             Y or N\n"}) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
  }
  EXPECT_EQ(Run({"/E", "Lady Ann"}).out.find("  in the game   yes\n") != std::string::npos, true);
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat(players));
}

// Run by mistake outside the game directory, the looks and a change find
// nobody and leave no file behind.
TEST_F(SoemaintEditor, ADirectoryWithoutAPlayerFileIsLeftAsItWas) {
  // Unlike game.dir this one has neither MAIL nor ONLINE, so a run that created either, or an
  // empty player.dat, would fail the last check.
  ScratchDir elsewhere;
  EXPECT_EQ(RunSoemaint(elsewhere.path(), {"/L"}).out, "No players.\n");
  EXPECT_EQ(RunSoemaint(elsewhere.path(), {"/W"}).out, "Nobody is in the game.\n");
  EXPECT_EQ(RunSoemaint(elsewhere.path(), {"/E", "Lady Ann"}).status, 2);
  EXPECT_EQ(RunSoemaint(elsewhere.path(), {"/E", "Lady Ann", "retire"}).status, 2);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

TEST_F(SoemaintEditor, WhoListsTheHeldPresenceLocksWithTheirNodes) {
  WritePlayers(game.dir, ThreePlayers());
  EXPECT_EQ(Run({"/W"}).out, "Nobody is in the game.\n");
  LadyAnnPlaysOnNode(4);
  PresenceLock bob, stranger;
  ASSERT_TRUE(bob.Acquire(PresencePath(game.dir.path(), 9)));  // a node that names none
  ASSERT_TRUE(stranger.Acquire(PresencePath(game.dir.path(), 12)));
  ASSERT_TRUE(stranger.Label(PresenceLabel(2)));
  game.dir.Write("ONLINE/3.lck", "1\n");  // left by a node that has ended: not held
  const Outcome outcome = Run({"/w"});
  EXPECT_EQ(outcome.status, 0);
  // Sorted by node, not by player number or by when the locks were taken. A lock without a label
  // comes last with a question mark, and a number without a record is still listed.
  EXPECT_EQ(outcome.out,
            "Node  Player\n"
            "   2  (not in player.dat) (player 12)\n"
            "   4  Lady Ann (player 7)\n"
            "   ?  Bob (player 9)\n");
  EXPECT_EQ(Run({"/W", "now"}).status, 2);
  EXPECT_EQ(PlayerFileBytes(game.dir), Concat(ThreePlayers()));
}

}  // namespace
}  // namespace soe::test
