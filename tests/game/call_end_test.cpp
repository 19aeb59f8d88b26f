// Every way a call ends (the caller hangs up, stops typing, runs out of
// time, or the sysop presses F8) ends through the game's quit: a caller
// losing a fight who leaves at the fight menu is stored as fought so far,
// with the day's battle or fight used and Online "N", before the drop file
// goes back to the BBS.

#include <gtest/gtest.h>

#include <functional>

#include "platform/console.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

struct Cause {
  std::string name;
  std::function<void(GameSession&)> arrange;
  // What the caller is shown after the fight menu, in order.
  std::vector<std::string> seenAfterMenu;
};

std::vector<Cause> Causes() {
  const std::string farewell = "Thank you for using Sagas";
  return {
      {"hang-up", [](GameSession&) {}, {}},
      {"keyboard time-out",
       [](GameSession& s) { s.harness.caller.SetHangUpWhenDone(false); },
       {"Keyboard timeout after 4.0 minutes . . .", farewell}},
      {"time expired",
       [](GameSession& s) {
         s.harness.caller.SetHangUpWhenDone(false);
         // The sysop takes the caller's 60 minutes, 5 at a time.
         s.harness.console.Press(key::kDown, 20);
         for (int i = 1; i < 12; ++i) s.harness.console.Press(key::kDown);
       },
       {"Sorry, but your time has expired!", farewell}},
      {"sysop's F8",
       [](GameSession& s) {
         s.harness.caller.SetHangUpWhenDone(false);
         s.harness.console.Press(key::kF8, 20);
       },
       {farewell}},
  };
}

struct Fight {
  std::string name;
  std::vector<PlayerRecord> players;
  std::function<void(ScriptedRandom&)> draws;
  std::vector<std::string> keys;
  PlayerRecord storedCaller;  // the caller's record as the quit must store it
};

std::vector<Fight> Fights() {
  // Lady Ann's gear is stronger: her every blow lands.
  PlayerRecord knight = Character("John Smith", "Sir John", 1);
  PlayerRecord ann = Character("Ann Other", "Lady Ann", 2);
  ann.GearBonus = 100;
  PlayerRecord afterBattle = knight;
  afterBattle.Health = 60;
  afterBattle.KnightBattles = 1;

  // From 20000 experience a blow lands by gear, and this caller has none.
  PlayerRecord veteran = Character("John Smith", "Sir John", 1, 20000);
  PlayerRecord afterArena = veteran;
  afterArena.Health = 70;
  afterArena.ArenaFights = 29;
  return {
      {"knight battle",
       {knight, ann},
       [](ScriptedRandom& r) { r.Then(40); },
       {"B", "ann\r", "\r"},
       afterBattle},
      {"arena fight",
       {veteran},
       // Prize, knight, no surprise; the round's threshold and damage.
       [](ScriptedRandom& r) { r.Then(500).Then(700).Then(2).Then(1).Then(50).Then(30); },
       {"I", "Y"},
       afterArena},
  };
}

std::string RecordBytes(const PlayerRecord& record) {
  const auto bytes = record.Encode();
  return std::string(bytes.begin(), bytes.end());
}

TEST(CallEnd, EveryCauseAtTheFightMenuStoresTheFightAsFoughtAndQuits) {
  for (const Fight& fight : Fights()) {
    for (const Cause& cause : Causes()) {
      const std::string label = fight.name + ", " + cause.name;
      GameSession s;
      s.WritePlayers(fight.players);
      s.harness.dir.Write("knights.dat", "Gawain  Lancelot");
      const std::string dropFile = s.Read("DOOR.SYS");
      fight.draws(s.harness.random);
      cause.arrange(s);
      s.Type(fight.keys);
      EXPECT_EQ(s.Play(), 0) << label;

      std::string expected;
      for (size_t i = 0; i < fight.players.size(); ++i) {
        PlayerRecord stored = i == 0 ? fight.storedCaller : fight.players[i];
        stored.Online = 'N';
        expected += RecordBytes(stored);
      }
      EXPECT_EQ(s.Read("player.dat"), expected) << label;
      EXPECT_NE(s.Read("DOOR.SYS"), dropFile) << label << ": the drop file is written back";

      const std::string seen = s.SeenText();
      const size_t menu = seen.find("Your Choice(A,F)[A]:");
      ASSERT_NE(menu, std::string::npos) << label;
      EXPECT_EQ(seen.find("Your Choice", menu + 1), std::string::npos)
          << label << ": no second round is played for a caller who has left";
      size_t at = menu;
      for (const std::string& text : cause.seenAfterMenu) {
        at = seen.find(text, at);
        EXPECT_NE(at, std::string::npos) << label << ": " << text;
      }
      if (cause.seenAfterMenu.empty()) {
        EXPECT_EQ(seen.find("Thank you", menu), std::string::npos)
            << label << ": nothing more goes down a line that hung up";
      }
    }
  }
}

// A caller who hangs up is told nothing more, while the local screen still
// shows the farewell the BBS's sysop sees.
TEST(CallEnd, AHangUpAtTheFightMenuEndsWithTheFarewellOnTheLocalScreenOnly) {
  GameSession s;
  PlayerRecord ann = Character("Ann Other", "Lady Ann", 2);
  ann.GearBonus = 100;
  s.WritePlayers({Character("John Smith", "Sir John", 1), ann});
  s.harness.random.Then(40);
  s.Type({"B", "ann\r", "\r"});
  EXPECT_EQ(s.Play(), 0);
  const LocalScreen& local = s.harness.door->screen();
  bool farewell = false;
  for (int row = 1; row <= 23; ++row)
    farewell =
        farewell || local.RowText(row).find("Thank you for using Sagas") != std::string::npos;
  EXPECT_TRUE(farewell);
  EXPECT_TRUE(s.harness.caller.closed());
}

// The sysop's F8 during a chat ends the call there, through the quit: the
// chat's closing lines are not shown, the farewell is.
TEST(CallEnd, TheSysopsF8DuringAChatEndsTheCallThroughTheQuit) {
  GameSession s;
  s.WritePlayers({Character("John Smith", "Sir John", 1)});
  s.harness.caller.SetHangUpWhenDone(false);
  s.harness.console.Press(key::kF10, 20).Press('h').Press('i').Press(key::kF8);
  s.Type({});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  const size_t chat = seen.find("Sysop CHAT active at");
  ASSERT_NE(chat, std::string::npos);
  EXPECT_NE(seen.find("hi", chat), std::string::npos);
  EXPECT_EQ(seen.find("Sysop CHAT ended"), std::string::npos);
  EXPECT_NE(seen.find("Thank you for using Sagas", chat), std::string::npos);
  EXPECT_EQ(s.Players()[0].Online, 'N');
}

}  // namespace
}  // namespace soe::test
