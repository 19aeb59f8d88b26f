// The game's number formatting and yes/no pattern.

#include <gtest/gtest.h>

#include "game/game.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

TEST(FormatThousands, GroupsDigitsAndRightAlignsInElevenColumns) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"0", "          0"},
      {"5", "          5"},
      {"999", "        999"},
      {"1000", "      1,000"},
      {"-100", "       -100"},
      {"-1000", "     -1,000"},
      {"123456789", "123,456,789"},
      {"1000000", "  1,000,000"},
      {"2147483647", "2,147,483,647"},
      {"-2147483648", "-2,147,483,648"},
  };
  for (const auto& c : cases) EXPECT_EQ(Game::FormatThousands(c.in), c.out) << c.in;
}

TEST(YesNo, OtherKeysRepeatTheQuestionAtTheSamePlace) {
  GameSession s("Newcomer");
  s.Type({"Ivo\r", "x", "?", "Y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  size_t count = 0;
  for (size_t at = seen.find("Ivo is the name you want?"); at != std::string::npos;
       at = seen.find("Ivo is the name you want?", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  const LocalScreen welcome = s.ScreenBefore("instruct.ans", 1);
  EXPECT_EQ(TextAt(welcome, 15, 5, 34), "Ivo is the name you want? (Y/N)   ");
  EXPECT_EQ(TextAt(welcome, 13, 45, 3), "Ivo");
}

// After the caller hangs up, a question without a default is not asked
// again and again: the game ends, and a new caller has nothing saved.
TEST(YesNo, CarrierLostDuringCreationEndsWithoutACharacter) {
  GameSession s("Newcomer");
  s.Type({"Ivo\r"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_TRUE(s.Players().empty());
}

// A caller who hangs up at a question whose default is yes neither fights,
// buys, sends nor pays for healing: the empty answer of a lost line quits the game.
TEST(YesNo, CarrierLostAtADefaultYesTakesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> keys;
    const char* question;
    std::vector<int> draws;
  } cases[] = {
      {"arena", {"I"}, "Do battle with Kay? (Y/n)", {1, 1, 2, 1}},
      {"knight battle", {"B", "lady\r"}, "Do you wish to battle Lady Ann? (Y/n)", {}},
      {"armour shop", {"A", "1\r"}, "Purchase it? (Y/n)", {}},
      {"mail", {"S", "lady\r"}, "Send a message to Lady Ann? (Y/n)", {}},
      {"master", {"V"}, "Do you wish to pay to be healed? (Y/n)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession s;
    PlayerRecord caller = Character("John Smith", "Sir John", 1);
    caller.Gold = 20000;
    caller.Health = 40;
    s.WritePlayers({caller, Character("Ann Other", "Lady Ann", 2)});
    const std::string ann = s.Read("player.dat").substr(kPlayerRecordSize);
    s.harness.dir.Write("knights.dat", "Gawain  Kay     ");
    for (int draw : c.draws) s.harness.random.Then(draw);
    s.Type(c.keys);
    EXPECT_EQ(s.Play(), 0);
    EXPECT_NE(s.SeenText().find(c.question), std::string::npos);
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.Online, 'N');
    EXPECT_EQ(me.ArenaFights, 30);
    EXPECT_EQ(me.KnightBattles, 2);
    EXPECT_EQ(me.Gold, 20000);
    EXPECT_EQ(me.ArmorGrade, 0);
    EXPECT_EQ(me.Health, 40);
    EXPECT_EQ(s.Read("player.dat").substr(kPlayerRecordSize), ann);
    EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));
  }
}

}  // namespace
}  // namespace soe::test
