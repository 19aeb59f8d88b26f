/*
 * Checks the price list by direct calls and the shops through whole played sessions. A session
 * stores the caller's record and queues the keys before it plays; afterwards the assertions read
 * the screen as it stood before a given showing of the main menu, and the record as saved, so they
 * cover both what was shown and what was stored.
 */
#include <gtest/gtest.h>

#include "game/shops_price_list.h"

namespace soe {
namespace {

TEST(PriceList, OnePriceListForBothShops) {
  const int32_t prices[] = {10000,  50000,  110000, 170000, 240000,
                            320000, 410000, 510000, 620000, 1000000};
  for (int grade = 1; grade <= 10; ++grade) EXPECT_EQ(GradePrice(grade), prices[grade - 1]);
}

TEST(PriceList, ItemNamesAreBuiltFromTheGrade) {
  EXPECT_EQ(ItemName(GearKind::kArmor, 10), "Grade 10 Steel Armor");
  EXPECT_EQ(ItemName(GearKind::kArmor, 10).size(), 20u);
  EXPECT_EQ(ItemName(GearKind::kWeapon, 5), "Grade 5 Steel Sword");
}

// Leading blanks are skipped and trailing text is dropped. Text without a number counts as 0, the
// answer that quits, while nullopt makes the shop ask again, so ".5" must not be cut down to 0.
TEST(PriceList, AnswersAreTakenByTheirLeadingNumber) {
  const struct {
    const char* answer;
    std::optional<int> grade;
  } cases[] = {
      {"5", 5},
      {" 5", 5},
      {"5x", 5},
      {"10", 10},
      {"0", 0},
      {"", 0},
      {"ab", 0},
      {"x5", 0},
      {"11", std::nullopt},
      {"-1", std::nullopt},
      {".5", std::nullopt},
      {"9.", 9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GradeFromAnswer(c.answer), c.grade) << '"' << c.answer << '"';
}

}  // namespace
}  // namespace soe

// --- the shops from the main menu ------------------------------------------

#include "tests/game/game_session.h"

namespace soe::test {
namespace {

// With the top armour the armour shop refuses at once; the weapon shop
// then sells grade 5 with a trade-in, asking again for ".5" and naming
// the sword from the number, not from "5x".
TEST(Shops, TopArmourIsRefusedAndAWeaponSetsTheGearBonus) {
  GameSession s;
  PlayerRecord caller = Character("John Smith", "Sir John", 1);
  caller.Gold = 300000;
  caller.Weapon = "Grade 3 Steel Sword";
  caller.WeaponGrade = 3;
  caller.Armor = "Grade 10 Steel Armor";
  caller.ArmorGrade = 10;
  caller.GearBonus = 650;
  s.WritePlayers({caller});
  // The x leaves the refusal, and the bare Enter takes the capital Y of "(Y/n)".
  s.Type({"A", "x", "W", ".5\r", "5x\r", "\r"});
  EXPECT_EQ(s.Play(), 0);

  // The second main menu follows the armour shop and the third the weapon shop.
  const LocalScreen armour = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(armour.RowText(5).substr(38, 20), "Grade 10 Steel Armor");
  EXPECT_EQ(armour.RowText(6).substr(37, 7), "300,000");
  EXPECT_EQ(TrimTrailingBlanks(armour.RowText(15).substr(4)),
            "You already have the top Armor...You cannot buy anything here");
  const LocalScreen weapons = s.ScreenBefore("main.ans", 3);
  EXPECT_EQ(weapons.RowText(5).substr(39, 19), "Grade 3 Steel Sword");
  EXPECT_EQ(TrimTrailingBlanks(weapons.RowText(15).substr(4)),
            "Choose Weapon # you wish to purchase(0 to Quit): 5x");
  // Grade 5 costs 240,000, less five percent 228,000, which leaves 72,000 of the 300,000 gold.
  EXPECT_EQ(TrimTrailingBlanks(weapons.RowText(16).substr(4)), "Cost with trade in is 228,000");
  EXPECT_EQ(TrimTrailingBlanks(weapons.RowText(18).substr(4)), "Purchase it? (Y/n)");
  EXPECT_EQ(s.TimesShown("weapons.ans"), 1);

  const PlayerRecord me = s.Players()[0];
  EXPECT_EQ(me.Weapon, "Grade 5 Steel Sword");
  EXPECT_EQ(me.WeaponGrade, 5);
  EXPECT_EQ(me.Gold, 72000);
  // Each grade of either item is worth 50: 50 * (3 + 10) = 650 before, 50 * (5 + 10) = 750 after.
  EXPECT_EQ(me.GearBonus, 750);
  EXPECT_EQ(me.Armor, "Grade 10 Steel Armor");
}

TEST(Shops, TopWeaponIsRefusedAtOnce) {
  GameSession s;
  PlayerRecord caller = Character("John Smith", "Sir John", 1);
  caller.Weapon = "Grade 10 Steel Sword";
  caller.WeaponGrade = 10;
  s.WritePlayers({caller});
  s.Type({"w", "x"});
  EXPECT_EQ(s.Play(), 0);
  const LocalScreen weapons = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(TrimTrailingBlanks(weapons.RowText(15).substr(4)),
            "You already have the top Weapon...You cannot buy anything here");
  // The text starts in column 5 and "You already have the top " fills 25 columns, so the W is in
  // column 30.
  EXPECT_EQ(weapons.At(15, 30).attr.fg, 15);  // "Weapon" in bright white
  EXPECT_EQ(s.Players()[0].Gold, 1000);
}

TEST(Shops, GoldEqualToTheCostIsEnoughAndLessIsNot) {
  const struct {
    int32_t gold;
    int16_t grade;
    const char* row16;
  } cases[] = {{10000, 1, "Cost is 10,000"},
               {9999, 0, "You do not have enough Gold to purchase that item!"}};
  for (const auto& c : cases) {
    GameSession s;
    PlayerRecord caller = Character("John Smith", "Sir John", 1);
    caller.Gold = c.gold;
    s.WritePlayers({caller});
    // A grade of 0 stands for no sale: there x only leaves the refusal, while y confirms a
    // purchase.
    s.Type({"a", "1\r", c.grade ? "y" : "x"});
    EXPECT_EQ(s.Play(), 0);
    EXPECT_EQ(TrimTrailingBlanks(s.ScreenBefore("main.ans", 2).RowText(16).substr(4)), c.row16);
    const PlayerRecord me = s.Players()[0];
    EXPECT_EQ(me.ArmorGrade, c.grade);
    EXPECT_EQ(me.Gold, c.grade ? 0 : c.gold);
    EXPECT_EQ(me.GearBonus, 50 * c.grade);
    EXPECT_EQ(me.Armor, c.grade ? "Grade 1 Steel Armor" : "Hands");
  }
}

// An answer outside 0 to 10 is wiped for the next try, and only the
// question's own columns: art to the right of the field stays.
TEST(Shops, AGradeAskedAgainWipesOnlyTheQuestionAndItsAnswer) {
  GameSession s;
  // Placed in the question's own row from column 68, where a wipe to the end of the line would
  // erase it.
  s.harness.dir.Write("ANSI/armor.ans", Placeholder("armor.ans") + "\x1b[15;68HART");
  s.WritePlayers({Character("John Smith", "Sir John", 1)});
  s.Type({"a", "11\r", "0\r"});
  EXPECT_EQ(s.Play(), 0);
  const LocalScreen armour = s.ScreenBefore("main.ans", 2);
  // These 67 columns end just before the art. A leftover digit of "11" would make the row end in
  // "01".
  EXPECT_EQ(TrimTrailingBlanks(armour.RowText(15).substr(0, 67)),
            "    Choose Armor # you wish to purchase(0 to Quit): 0");
  EXPECT_EQ(TextAt(armour, 15, 68, 3), "ART");
}

}  // namespace
}  // namespace soe::test
