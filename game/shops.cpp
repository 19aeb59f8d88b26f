// The armour and weapon shops: one price list, a 5 per cent trade-in.

#include "game/activity_print.h"
#include "game/game.h"
#include "game/shops_price_list.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

struct Shop {
  GearKind kind;
  const char* screen;
  const char* word;  // "Armor" or "Weapon"
  int nameColumn;
  std::string PlayerRecord::*name;
  int16_t PlayerRecord::*grade;
};

constexpr int kColumn = 5;

const Shop kArmorShop{GearKind::kArmor,         "armor.ans", "Armor", 39, &PlayerRecord::Armor,
                      &PlayerRecord::ArmorGrade};
const Shop kWeaponShop{
    GearKind::kWeapon,         "weapons.ans", "Weapon", 40, &PlayerRecord::Weapon,
    &PlayerRecord::WeaponGrade};

// Asks until the answer is a whole grade from 0 to 10.
int AskGrade(Game& game, const Shop& shop) {
  const std::string question =
      std::string("Choose }") + shop.word + "} # you wish to purchase(}0 to Quit}): ";
  constexpr int kAnswerLength = 2;
  // Only the question and its answer are wiped for the next try: the
  // screen's art goes on to the right of them.
  const int fieldWidth = static_cast<int>(Door::ShownText(question).size()) + kAnswerLength;
  for (;;) {
    ShowTextAt(game, At{15, kColumn}, question);
    const std::string answer = game.AskLine(At{15, 0}, kAnswerLength, Pen{15});
    if (const auto grade = GradeFromAnswer(answer)) return *grade;
    BlankRow(game, At{15, kColumn}, fieldWidth);
  }
}

NextStep VisitShop(Game& game, PlayerRecord& player, const Shop& shop) {
  game.ShowScreen(shop.screen);
  ShowLineAt(game, At{5, shop.nameColumn}, TrimTrailingBlanks(player.*shop.name));
  ShowLineAt(game, At{6, 38}, Thousands(player.Gold));
  if (player.*shop.grade == kTopGrade) {
    ShowLineAt(game, At{15, kColumn},
               std::string("You already have the top }") + shop.word +
                   "}...You cannot }buy} anything here");
    game.AnyKeyPause();
    return NextStep::kBackToMainMenu;
  }
  const int grade = AskGrade(game, shop);
  if (grade == 0) return NextStep::kBackToMainMenu;

  const bool tradeIn = player.*shop.grade != 0;
  const int32_t cost = PurchaseCost(grade, tradeIn);
  if (cost > player.Gold) {
    ShowLineAt(game, At{16, kColumn}, "You do not have enough }Gold} to }purchase} that item!");
    game.AnyKeyPause();
    return NextStep::kBackToMainMenu;
  }
  ShowLineAt(game, At{16, kColumn},
             (tradeIn ? "Cost with trade in is }" : "Cost is }") + Thousands(cost) + "}");
  if (game.AskYesNo("}Purchase} it? (}Y}/}n})", At{18, kColumn}, kActivityPen, true)) {
    player.*shop.grade = static_cast<int16_t>(grade);
    // Named from the number, so "5x" or " 5" still buys "Grade 5 ...".
    player.*shop.name = ItemName(shop.kind, grade);
    player.Gold -= cost;
    player.GearBonus = CheckedNarrow<int16_t>(50LL * player.WeaponGrade + 50LL * player.ArmorGrade);
  }
  return NextStep::kBackToMainMenu;
}

}  // namespace

NextStep Game::VisitArmorShop() { return VisitShop(*this, record, kArmorShop); }

NextStep Game::VisitWeaponShop() { return VisitShop(*this, record, kWeaponShop); }

}  // namespace soe
