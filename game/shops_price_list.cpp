/*
 * Prices and names a shop item by its grade, and reads that grade from a typed answer.
 * GradeFromAnswer can return 0, which has no price, so a caller must handle 0 before asking for a
 * cost.
 */
#include "game/shops_price_list.h"

#include <array>
#include <cctype>

#include "game/shares.h"

namespace soe {

namespace {

constexpr std::array<int32_t, kTopGrade> kPrices = {10000,  50000,  110000, 170000, 240000,
                                                    320000, 410000, 510000, 620000, 1000000};

// The leading number of `text`: optional sign, digits, optional fraction.
double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      value += (text[i] - '0') * scale;
      scale /= 10;
    }
  }
  return sign * value;
}

}  // namespace

// Grade 1 sits at index 0. For grade 0 or 11, `at` throws instead of reading outside the list.
int32_t GradePrice(int grade) { return kPrices.at(static_cast<size_t>(grade - 1)); }

int32_t PurchaseCost(int grade, bool tradeIn) {
  const int32_t price = GradePrice(grade);
  return tradeIn ? LessShare(price, Share::kFivePercent) : price;
}

std::string ItemName(GearKind kind, int grade) {
  return "Grade " + std::to_string(grade) +
         (kind == GearKind::kArmor ? " Steel Armor" : " Steel Sword");
}

std::optional<int> GradeFromAnswer(std::string_view answer) {
  const double number = LeadingNumber(answer);
  // Checked before the conversion, so the number is known to fit an int.
  if (number < 0 || number > kTopGrade) return std::nullopt;
  const int whole = static_cast<int>(number);
  // "2.5" is cut to 2, which differs from 2.5 and is refused; "5x" reads as 5 and passes.
  if (whole != number) return std::nullopt;
  return whole;
}

}  // namespace soe
