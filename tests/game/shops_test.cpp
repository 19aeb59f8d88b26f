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

TEST(PriceList, AnswersAreTakenByTheirLeadingNumber) {
  const struct {
    const char* answer;
    std::optional<int> grade;
  } cases[] = {
      {"5", 5},  {" 5", 5}, {"5x", 5}, {"10", 10}, {"0", 0},          {"", 0},
      {"ab", 0}, {"x5", 0}, {"11", std::nullopt},  {"-1", std::nullopt},
      {".5", std::nullopt}, {"9.", 9},
  };
  for (const auto& c : cases) EXPECT_EQ(GradeFromAnswer(c.answer), c.grade) << '"' << c.answer << '"';
}

}  // namespace
}  // namespace soe
