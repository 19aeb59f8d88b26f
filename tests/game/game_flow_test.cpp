// Start-up, the main menu, quitting and the error handler, as whole
// sessions.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>

#include "tests/game/game_session.h"

namespace soe::test {
namespace {

struct KnownCaller : ::testing::Test {
  KnownCaller() {
    s.WritePlayers({Character("Ann", "Ann", 1)});
    s.harness.dir.Write("umn.dat", " 2 \r\n");
  }
  GameSession s{"Ann"};
};

TEST_F(KnownCaller, LowerCaseQQuitsSavingOnlineN) {
  s.Type({"q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Players()[0].Online, 'N');
  EXPECT_NE(s.SeenText().find("Thank you for using "), std::string::npos);
}

TEST_F(KnownCaller, OtherKeysAreAskedForAgainWithoutRedrawing) {
  s.harness.caller.SetHangUpWhenDone(false);
  s.Type({"z", "7", "\r"});
  s.Play();  // ends on the keyboard timeout, through the quit
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
  EXPECT_EQ(s.Players()[0].Online, 'N');
}

TEST_F(KnownCaller, CarrierDropAtTheMainMenuSavesOnlineN) {
  s.Type({});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
  EXPECT_EQ(s.Players()[0].Online, 'N');
}

// The pause does not wait for a caller who is gone: the player is saved
// and the call ends.
TEST_F(KnownCaller, PauseAfterCarrierLossQuitsAndSaves) {
  s.Type({"y"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.TimesShown("stats.ans"), 1);
  EXPECT_EQ(s.TimesShown("main.ans"), 1);
  EXPECT_EQ(s.Players()[0].Online, 'N');
  EXPECT_NE(s.SeenText().find("(Any Key to Continue)"), std::string::npos);
}

TEST_F(KnownCaller, MissingScreenSaysFileNotFoundAndTheGameGoesOn) {
  std::filesystem::remove(s.harness.dir / "ANSI" / "main.ans");
  s.Type({"q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("File not found!"), std::string::npos);
  EXPECT_EQ(s.Players()[0].Online, 'N');
}

// What the door says between two waits leaves in one write, and the
// caller receives the very same bytes as when every print went out alone.
TEST(CallerOutput, EachWaitIsPrecededByOneWriteOfTheSameBytes) {
  auto visit = [](bool holdUntilFlush) {
    auto s = std::make_unique<GameSession>("Ann");
    s->WritePlayers({Character("Ann", "Ann", 1), Character("Bo", "Bo", 2, 5000)});
    s->harness.dir.Write("umn.dat", " 3 \r\n");
    s->harness.caller.SetHoldUntilFlush(holdUntilFlush);
    s->Type({"l", " ", "y", " ", "z", "q"});
    EXPECT_EQ(s->Play(), 0);
    return s;
  };
  const auto oneByOne = visit(false);
  const auto held = visit(true);
  const ScriptedLink& caller = held->harness.caller;
  EXPECT_EQ(caller.received(), oneByOne->harness.caller.received());
  EXPECT_EQ(caller.waitsWithOutputHeld(), 0);
  // Every write ends at a wait for the caller or a pause, or at the end.
  EXPECT_LE(caller.writes(), caller.waits() + held->harness.clock.sleeps() + 1);
  EXPECT_GT(oneByOne->harness.caller.writes(), 4 * caller.writes());
}

TEST(StartUp, BbsNameIsCentredInItsFortyColumnsOnTheOpeningScreen) {
  const struct {
    std::string name;
    int column;
  } cases[] = {
      {"Eld Test BB", 39 + 14},  // 14.5 goes to the even 14
      {"Twelve chars", 39 + 14},
      {std::string(40, 'x'), 39},
      {std::string(45, 'y'), 39},
  };
  for (const auto& c : cases) {
    GameSession s("Ann", c.name);
    s.WritePlayers({Character("Ann", "Ann", 1)});
    s.Type({"q"});
    EXPECT_EQ(s.Play(), 0);
    const LocalScreen opening = s.ScreenBefore("main.ans", 1);
    const std::string shown = c.name.substr(0, std::min<size_t>(c.name.size(), 80 - c.column + 1));
    EXPECT_EQ(TextAt(opening, 22, c.column, shown.size()), shown) << c.name;
    EXPECT_EQ(opening.At(22, c.column).attr.bg, 1) << c.name;
  }
}

TEST(GameError, AnUnreadableCounterEndsThroughTheErrorLogWithStatusOne) {
  GameSession s("Newcomer");
  s.harness.dir.Write("umn.dat", "garbage\r\n");
  s.harness.dir.Write("sagas.err", "Sagas of Eld Error: ERROR #61 on 03-13-2026 at 22:05:07\r\n");
  s.Type({"Ivo\r", "y"});
  EXPECT_EQ(s.Play(), 1);

  const std::string log = s.Read("sagas.err");
  EXPECT_TRUE(
      std::regex_match(log, std::regex("Sagas of Eld Error: ERROR #61 on 03-13-2026 at 22:05:07\r\n"
                                       "Sagas of Eld Error: ERROR #62 on 03-14-2026 at "
                                       "10:[0-9][0-9]:[0-9][0-9]\r\n")))
      << log;
  EXPECT_TRUE(s.Players().empty());  // nothing was written for the new caller
  EXPECT_NE(s.SeenText().find("An ERROR has occurred...Exiting Sagas of Eld"), std::string::npos);
  EXPECT_EQ(s.Read("umn.dat"), "garbage\r\n");
  // The local console ends with an empty line, so that what follows the
  // program there starts below the message.
  EXPECT_EQ(s.harness.door->screen().CursorRow(), 13);
  EXPECT_EQ(s.harness.door->screen().CursorCol(), 1);
}

TEST(GameError, BadRecordLengthFileLosesNoRecord) {
  GameSession s("Bert");
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Bert", "Bert", 2)});
  s.harness.dir.Write("player.dat", s.Read("player.dat") + "short");
  s.harness.dir.Write("umn.dat", " 3 \r\n");
  s.Type({"q"});
  EXPECT_EQ(s.Play(), 0);
  const auto players = s.Players();
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].Alias, "Ann");
  EXPECT_EQ(players[1].Alias, "Bert");
  EXPECT_EQ(s.Read("player.dat").substr(2 * kPlayerRecordSize), "short");
}

// Values no node writes, from a damaged or hand-edited file: the caller's
// own record and another one are shown in the statistics and the rankings,
// and the other record goes back byte for byte.
TEST(GameError, OutOfRangeValuesAreShownWithoutHarm) {
  GameSession s("Ann");
  PlayerRecord ann = Character("Ann", "Ann", 1, INT32_MAX);
  ann.Gold = INT32_MIN;
  ann.Health = INT16_MAX;
  ann.Level = -300;
  ann.KnightBattles = -1;
  ann.ArenaFights = INT16_MAX;
  ann.HadDrink = 'x';
  ann.Online = '?';
  PlayerRecord odd = Character("Odd", "Odd", INT16_MIN, INT32_MIN + 1);
  odd.Experience = 7;
  odd.Gold = INT32_MAX;
  odd.Level = INT16_MAX;
  odd.Health = -1;
  odd.Dead = 'Q';
  odd.HadDrink = '\0';
  s.WritePlayers({ann, odd});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  const std::string oddBytes = s.Read("player.dat").substr(kPlayerRecordSize);
  s.Type({"y", " ", "l", " ", "q"});
  EXPECT_EQ(s.Play(), 0);

  const LocalScreen stats = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(TextAt(stats, 10, 18, 13), "2,147,483,647");
  EXPECT_EQ(TextAt(stats, 12, 12, 14), "-2,147,483,648");
  const LocalScreen list = s.ScreenBefore("main.ans", 3);
  EXPECT_EQ(TextAt(list, 10, 5, 3), "Ann");
  EXPECT_EQ(TextAt(list, 11, 5, 3), "Odd");
  EXPECT_EQ(s.Read("player.dat").size(), 2 * kPlayerRecordSize);
  EXPECT_EQ(s.Read("player.dat").substr(kPlayerRecordSize), oddBytes);
  EXPECT_EQ(s.Players()[0].Online, 'N');
}

// "soe LOCAL" outside a game directory says so at once, on the local screen
// and on standard error, naming the directory and what it lacks; it
// creates nothing there.
TEST(LocalRunGameDirectory, MissingScreensOrKnightsEndTheRunAtOnce) {
  struct Case {
    bool screens, knights;
    const char* missing;
  };
  for (const Case& c : std::vector<Case>{{false, false, ": ANSI/ and knights.dat are missing."},
                                         {true, false, ": knights.dat is missing."},
                                         {false, true, ": ANSI/ is missing."}}) {
    SCOPED_TRACE(c.missing);
    SessionHarness h;
    std::ostringstream diagnostics;
    h.door = std::make_unique<DoorSession>(DoorPlatform{h.clock, h.console, h.links, h.environment,
                                                        h.random, h.dir.path(), &diagnostics});
    if (c.screens) h.dir.Write("ANSI/open.ans", "[open.ans]");
    if (c.knights) h.dir.Write("KNIGHTS.DAT", "SIR ONE ");
    Game game(*h.door, h.dir.path());
    EXPECT_EQ(h.RunUntilExit([&] { game.Run({"LOCAL"}); }), 1);
    const std::string line =
        std::filesystem::canonical(h.dir.path()).string() + " is not a game directory" + c.missing;
    EXPECT_EQ(diagnostics.str(), "soe: " + line + "\n");
    const LocalScreen& screen = h.door->screen();
    EXPECT_EQ(TrimTrailingBlanks(screen.RowText(1)), line.substr(0, 80));
    EXPECT_FALSE(h.dir.Exists("umn.dat"));
    EXPECT_FALSE(h.dir.Exists("player.dat"));
  }
}

}  // namespace
}  // namespace soe::test
