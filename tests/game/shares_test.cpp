/*
 * Checks how shares of gold, experience and prices become whole numbers. Exact halves go to the
 * even neighbour, and the product with a single-precision factor must be kept in wider precision,
 * or 15 times 0.3 would fall back to an even 4.5.
 */
#include "game/shares.h"

#include <gtest/gtest.h>

#include "game/shops_price_list.h"

namespace soe {
namespace {

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value, rounded;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},    {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7, 7}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// The single-precision factors are slightly above 0.3, 0.1 and 0.05, which
// decides the cases that would be exact halves with the decimal factors.
TEST(Shares, UseTheSinglePrecisionFactors) {
  EXPECT_EQ(GoldTakenFrom(15), 5);  // 4.5000002, not the even 4
  EXPECT_EQ(GoldTakenFrom(5), 2);   // 1.50000006
  EXPECT_EQ(GoldTakenFrom(0), 0);
  EXPECT_EQ(GoldTakenFrom(1000), 300);
  EXPECT_EQ(ShareOf(25, Share::kTenPercent), 3);   // 2.50000004
  EXPECT_EQ(ShareOf(10, Share::kFivePercent), 1);  // 0.500000007
  // An exact 0.3 would give 644245094; the factor's excess adds about 25.6 before rounding.
  EXPECT_EQ(ShareOf(2147483647, Share::kThirtyPercent), 644245120);
}

TEST(Shares, ExperienceOfTenOrLessIsKept) {
  // The product would round to 1, so this 0 comes from the cut-off, not the rounding.
  EXPECT_EQ(ExperienceTakenFrom(10), 0);
  EXPECT_EQ(ExperienceTakenFrom(11), 1);
  EXPECT_EQ(ExperienceTakenFrom(0), 0);
  EXPECT_EQ(ExperienceTakenFrom(-50), 0);
  EXPECT_EQ(ExperienceTakenFrom(12345), 1235);  // 1234.50002
}

TEST(Shares, TradeInTakesFivePercentOffThePrice) {
  // Rounded after the subtraction; truncating would give 949999.
  EXPECT_EQ(LessShare(1000000, Share::kFivePercent), 950000);  // 949999.99925
  EXPECT_EQ(PurchaseCost(10, true), 950000);
  EXPECT_EQ(PurchaseCost(1, true), 9500);
  EXPECT_EQ(PurchaseCost(1, false), 10000);
}

}  // namespace
}  // namespace soe
