// The tavern from the main menu: Hi/Lo, the drink, and the once-a-day flags.

#include <gtest/gtest.h>

#include "tests/game/game_session.h"

namespace soe::test {
namespace {

void SetUpTavern(GameSession& s, int16_t level = 1) {
  PlayerRecord caller = Character("John Smith", "Sir John", 1);
  caller.Level = level;
  s.WritePlayers({caller});
}

// With a first card of 11 the second is drawn among 1 to 10: only L wins.
TEST(Tavern, HiLoWithAFirstCardOfElevenIsWonWithLower) {
  const struct {
    const char* guess;
    int32_t gold;
    const char* result;
  } cases[] = {{"l", 1000 + 3 * 400, "You have won!  You have been granted 1,200 Gold!"},
               {"H", 1000, "Sorry...You have not chosen correctly..."}};
  for (const auto& c : cases) {
    GameSession s;
    SetUpTavern(s, 3);
    s.harness.random.Then(400).Then(11).Then(10);  // prize, first card, second of ten
    s.harness.random.Then(1);                      // the prize of the second H
    s.Type({"T", "H", c.guess, "x", "H", "x", "L"});
    s.harness.random.Then(1);  // the prize drawn before L leaves
    EXPECT_EQ(s.Play(), 0);

    const std::string seen = s.SeenText();
    EXPECT_NE(seen.find("The first card drawn is 11"), std::string::npos);
    EXPECT_NE(seen.find("Will the next card be higher or lower? (H/L)"), std::string::npos);
    EXPECT_NE(seen.find("The next card is 10"), std::string::npos);
    EXPECT_NE(seen.find(c.result), std::string::npos);
    EXPECT_NE(seen.find("Sorry...You have already played Hi/Lo once today"), std::string::npos);
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.Gold, c.gold);
    EXPECT_EQ(me.PlayedHiLo, 'Y');
    EXPECT_TRUE(s.harness.random.done());
  }
}

// A second value at or above the first moves up by one: never equal.
TEST(Tavern, DiceSecondValueSkipsTheFirst) {
  GameSession s;
  SetUpTavern(s);
  s.harness.random.Then(1000).Then(3).Then(3).Then(1);
  s.Type({"T", "d", "H", "x", "L"});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("The first die is 3"), std::string::npos);
  EXPECT_NE(seen.find("Will the next die be higher or lower? (H/L)"), std::string::npos);
  EXPECT_NE(seen.find("The next die is 4"), std::string::npos);
  EXPECT_EQ(s.Players()[0].Gold, 2000);
  EXPECT_EQ(s.Players()[0].PlayedDice, 'Y');
}

// What was had today is refused with its own text, and nothing is drawn
// but the prize.
TEST(Tavern, EachPleasureOnceADay) {
  GameSession s;
  PlayerRecord caller = Character("John Smith", "Sir John", 1);
  caller.PlayedDice = caller.HadDrink = 'Y';
  s.WritePlayers({caller});
  s.harness.random.Then(1).Then(1).Then(1);  // the prize of each key
  s.Type({"T", "D", "x", "O", "x", "L"});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  EXPECT_NE(seen.find("Sorry...You have already played the Dice Game once today"),
            std::string::npos);
  EXPECT_NE(seen.find("Sorry...You have already had a Drink once today"), std::string::npos);
  EXPECT_EQ(s.Players()[0].Gold, 1000);
  EXPECT_EQ(s.Players()[0].Experience, 1000);
  EXPECT_TRUE(s.harness.random.done());
}

// Hanging up at the question does not buy another first card or die.
TEST(Tavern, HangingUpAtTheQuestionStillUsesTheGame) {
  const struct {
    const char* key;
    char PlayerRecord::*played;
  } cases[] = {{"H", &PlayerRecord::PlayedHiLo}, {"D", &PlayerRecord::PlayedDice}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    GameSession s;
    SetUpTavern(s);
    s.harness.random.Then(500).Then(2).Then(5);
    s.Type({"T", c.key});
    EXPECT_EQ(s.Play(), 0);
    EXPECT_NE(s.SeenText().find("higher or lower?"), std::string::npos);
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.*c.played, 'Y');
    EXPECT_EQ(me.Gold, 1000);
    EXPECT_EQ(me.Online, 'N');
  }
}

// Nor does sitting at the question until the keyboard times out, an exit
// that saves nothing of its own: the game is stored as played first.
TEST(Tavern, TimingOutAtTheQuestionStillUsesTheGame) {
  GameSession s;
  SetUpTavern(s);
  s.harness.random.Then(500).Then(6).Then(5);
  s.Type({"T", "H"});
  s.harness.caller.SetHangUpWhenDone(false);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("Keyboard timeout after"), std::string::npos);
  EXPECT_EQ(s.Players()[0].PlayedHiLo, 'Y');
}

TEST(Tavern, TheDrinkFailsBelowThirty) {
  const struct {
    int k;
    int32_t experience;
    const char* effect;
  } cases[] = {{29, 1000, "The drink does not sit well...You gain nothing this time..."},
               {30, 1250, "The drink went went down well...You gain 250 Experience!"}};
  for (const auto& c : cases) {
    GameSession s;
    SetUpTavern(s);
    s.harness.random.Then(250).Then(c.k).Then(1);
    s.Type({"T", "x", "o", "x", "l"});  // an unknown key is read again
    EXPECT_EQ(s.Play(), 0);
    const std::string seen = s.SeenText();
    EXPECT_NE(seen.find("You get handed a strange looking concoction and drink it quickly..."),
              std::string::npos);
    EXPECT_NE(seen.find(c.effect), std::string::npos) << c.k;
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.Experience, c.experience);
    EXPECT_EQ(me.HadDrink, 'Y');
  }
}

// Experience past 32 bits is the overflow error, never a wrapped value.
TEST(Tavern, ExperiencePastThirtyTwoBitsIsAnOverflow) {
  GameSession s;
  PlayerRecord caller = Character("John Smith", "Sir John", 1, 2147483000);
  s.WritePlayers({caller});
  s.harness.random.Then(1000).Then(50);
  s.Type({"T", "O"});
  EXPECT_EQ(s.Play(), 1);
  EXPECT_NE(s.Read("sagas.err").find("ERROR #6 "), std::string::npos);
  EXPECT_EQ(s.Players()[0].Experience, 2147483000);
}

}  // namespace
}  // namespace soe::test
