/*
 * Checks how much experience each level demands, then plays whole visits to the master against
 * those amounts. The table checks call the level function directly. The visits store a player,
 * queue the keys and only then run the session, because the caller's record and input must be in
 * place before play starts. Results are read back from two sides: the screen as it stood just
 * before the main menu came up again, and the player record left in the file.
 */
#include <gtest/gtest.h>

#include "game/master_levels.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

TEST(LevelTable, ExperienceNeededToLeaveEachLevel) {
  // The amounts fit 30,000 * L * L + 50,000 * L: level 2 gives 120,000 + 100,000 = 220,000, and
  // each step up is 60,000 larger than the one before.
  const int32_t needed[] = {80000,   220000,  420000,  680000, 1000000,
                            1380000, 1820000, 2320000, 2880000};
  for (int16_t level = 1; level <= 9; ++level)
    EXPECT_EQ(ExperienceToAdvance(level), needed[level - 1]) << level;
}

TEST(LevelTable, ALevelWhoseAmountDoesNotFitIsAnOverflow) {
  try {
    // Continued to level 1000, the same pattern gives 30,050,000,000, far past the int32_t maximum
    // of 2,147,483,647, so a run-time error must come back instead of a wrapped number.
    ExperienceToAdvance(1000);
    FAIL() << "no overflow";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), err::kOverflow);
  }
}

}  // namespace
}  // namespace soe

// --- the master's visit from the main menu ---------------------------------

#include "tests/game/game_session.h"

namespace soe::test {
namespace {

// Health 40: 60 points wanted, but 15 gold affords 2 (1.5 rounds to 2) and
// the gold cannot go below 0; 25 gold also affords 2 (2.5 rounds to 2).
TEST(Master, HealingWithLittleGold) {
  const struct {
    int32_t gold;
    int32_t goldAfter;
  } cases[] = {{15, 0}, {25, 5}};
  for (const auto& c : cases) {
    GameSession s;
    PlayerRecord caller = Character("John Smith", "Sir John", 1);
    caller.Health = 40;
    caller.Gold = c.gold;
    s.WritePlayers({caller});
    s.Type({"V", "y", "x"});
    EXPECT_EQ(s.Play(), 0);

    const LocalScreen end = s.ScreenBefore("main.ans", 2);
    EXPECT_EQ(end.RowText(5).substr(35, 11), "Sir John...");
    // RowText is cut at index 4, which is screen column 5; At counts columns from 1, so "healing",
    // 15 characters into the sentence, starts at column 20.
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(12).substr(4)),
              "I see you need healing...Do you wish to pay to be healed? (Y/n)");
    EXPECT_EQ(end.At(12, 20).attr.fg, 15);  // "healing" in bright white
    EXPECT_EQ(end.At(12, 5).attr.fg, 14);
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(14).substr(4)),
              "2 Health Points are healed.  You feel better");
    // Level 1 needs 80,000 and the character holds 1,000, which leaves 79,000.
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(16).substr(4)),
              "You will need to gain 79,000 more Experience before I");
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(17).substr(4)),
              "can allow you to advance on to the next Level!");
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.Health, 42);
    EXPECT_EQ(me.Gold, c.goldAfter);
  }
}

TEST(Master, AdvancingNeedsExactlyTheTablesExperience) {
  const struct {
    int32_t experience;
    std::vector<std::string> keys;
    int16_t level;
    // Row 14 holds the outcome of the question on row 12; it stays blank when the caller is one
    // point short and no question is asked.
    const char* row14;
  } cases[] = {
      {80000,
       {"V", "\r", "Y", "x"},
       2,
       "You have been moved up among the ranks!"},  // Enter is no answer
      {80000, {"V", "q", "x"}, 1, "Your current Level remains unchanged!"},
      {79999, {"V", "x"}, 1, ""},
  };
  for (const auto& c : cases) {
    GameSession s;
    s.WritePlayers({Character("John Smith", "Sir John", 1, c.experience)});
    s.Type(c.keys);
    EXPECT_EQ(s.Play(), 0);

    const LocalScreen end = s.ScreenBefore("main.ans", 2);
    EXPECT_EQ(TrimTrailingBlanks(end.RowText(14).substr(4)), c.row14);
    EXPECT_EQ(s.Players()[0].Level, c.level);
    if (c.experience < 80000) {
      EXPECT_EQ(TrimTrailingBlanks(end.RowText(12).substr(4)),
                "You will need to gain 1 more Experience before I");
    } else {
      EXPECT_EQ(TrimTrailingBlanks(end.RowText(12).substr(4)),
                "Do you wish to advance to the next Level? (Y/N)");
    }
  }
}

TEST(Master, ReachingLevelTenWinsAndLogsInAFreshCharacter) {
  GameSession s;
  PlayerRecord caller = Character("John Smith", "Sir John", 7, 2880000);
  // Level 9 with exactly its 2,880,000 experience is the last step. The fields set below all
  // differ from the values expected after the win, so one that was not reset would show.
  caller.Level = 9;
  caller.Gold = 500000;
  caller.Health = 55;
  caller.KnightBattles = 0;
  caller.ArenaFights = 3;
  caller.Weapon = "Grade 9 Steel Sword";
  caller.WeaponGrade = 9;
  caller.Armor = "Grade 8 Steel Armor";
  caller.ArmorGrade = 8;
  caller.GearBonus = 850;
  s.WritePlayers({caller});
  // Health 55 brings up the healing question first, so "N" declines that and "Y" accepts the
  // advance.
  s.Type({"V", "N", "Y", "x", "x"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_EQ(s.TimesShown("win.ans"), 1);
  EXPECT_EQ(s.TimesShown("main.ans"), 2);  // the log-in ran again
  EXPECT_NE(s.SeenText().find("You have been moved up among the ranks!"), std::string::npos);
  const auto players = s.Players();
  // Still one record, with the same alias and player number: the winner's character is started
  // over in place, not added as a second one.
  ASSERT_EQ(players.size(), 1u);
  const PlayerRecord& me = players[0];
  EXPECT_EQ(me.Alias, "Sir John");
  EXPECT_EQ(me.PlayerNumber, 7);
  EXPECT_EQ(me.Level, 1);
  EXPECT_EQ(me.Experience, 1000);
  EXPECT_EQ(me.Gold, 1000);
  EXPECT_EQ(me.Weapon, "Hands");
  EXPECT_EQ(me.WeaponGrade, 0);
  EXPECT_EQ(me.Armor, "Hands");
  EXPECT_EQ(me.ArmorGrade, 0);
  EXPECT_EQ(me.GearBonus, 0);
  // The daily reset of the fresh log-in.
  EXPECT_EQ(me.LastPlayed, kToday);
  EXPECT_EQ(me.Health, 100);
  EXPECT_EQ(me.KnightBattles, 2);
  EXPECT_EQ(me.ArenaFights, 30);
}

}  // namespace
}  // namespace soe::test
