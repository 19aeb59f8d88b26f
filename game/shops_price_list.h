#pragma once
// The one price list of the armour and weapon shops, and the item names
// built from a grade.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace soe {

inline constexpr int16_t kTopGrade = 10;

// Gold for grade 1..10 (the same for armour and weapons).
int32_t GradePrice(int grade);

// What an item costs: the price, less 5 per cent when one is traded in.
int32_t PurchaseCost(int grade, bool tradeIn);

// "Grade 10 Steel Armor" fills the 20-character name field exactly.
enum class GearKind { kArmor, kWeapon };
std::string ItemName(GearKind kind, int grade);

// The grade a shop answer asks for: its leading number (blanks before it
// skipped, a text that is not a number counts as 0), accepted only when it
// is a whole number from 0 to 10; nullopt means ask again. A fraction such
// as ".5" has no entry in the price list, so it is asked again too.
std::optional<int> GradeFromAnswer(std::string_view answer);

}  // namespace soe
