// The master: healing for gold, the level test, and the win at level 10.

#include <algorithm>

#include "game/activity_print.h"
#include "game/game.h"
#include "game/master_levels.h"
#include "game/shares.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

constexpr int kColumn = 5;

void Say(Game& game, int row, const std::string& text) { ShowLineAt(game, At{row, kColumn}, text); }

void OfferHealing(Game& game, PlayerRecord& player) {
  const char answer = AskKeyUntil("YN", 'Y', [&] {
    Say(game, 12, "I see you need }healing}...Do you wish to }pay} to be }healed}? (}Y}/}n})");
    return game.AskKey(At{12, 68});
  });
  if (answer == 'N') return;
  const int32_t points = 100 - player.Health;
  const auto affordable = static_cast<int32_t>(RoundHalfEven(player.Gold / 10.0));
  const int32_t healed = std::min(points, affordable);
  player.Gold -= kHealingPricePerPoint * healed;
  player.Health = CheckedAdd<int16_t>(player.Health, healed);
  // Rounding the affordable points up can cost up to 5 gold more than
  // the player has.
  if (player.Gold < 0) player.Gold = 0;
  Say(game, 14, "}" + std::to_string(healed) + "} Health Points are healed.  You feel better");
}

void TestLevel(Game& game, PlayerRecord& player, int row) {
  const int32_t needed = ExperienceToAdvance(player.Level);
  if (player.Experience < needed) {
    Say(game, row,
        "You will need to gain }" + Thousands(needed - player.Experience) +
            "} more }Experience} before I");
    Say(game, row + 1, "can allow you to }advance} on to the next }Level}!");
    return;
  }
  const char answer = AskKeyUntil("YNQ", 0, [&] {
    ShowTextAt(game, At{row, kColumn}, "Do you wish to }advance} to the next }Level}? (}Y}/}N})");
    return AskKeyAfterText(game, row);
  });
  if (answer == 'Y') {
    player.Level = CheckedAdd<int16_t>(player.Level, 1);
    Say(game, row + 2, "You have been }moved} up among the }ranks}!");
  } else {
    Say(game, row + 2, "Your current }Level} remains }unchanged}!");
  }
}

}  // namespace

NextStep Game::VisitMaster() {
  ShowScreen("master.ans");
  ShowLineAt(*this, At{5, 36}, TrimTrailingBlanks(record.Alias) + "...");
  const int wound = 100 - record.Health;
  if (wound > 0 && record.Gold > kHealingPricePerPoint) OfferHealing(*this, record);
  TestLevel(*this, record, wound > 0 ? 16 : 12);
  AnyKeyPause();
  if (record.Level != kWinningLevel) return NextStep::kBackToMainMenu;

  ShowScreen("win.ans");
  // The winner starts over under the same name and number. The new
  // character's date is long past, so the log-in applies the daily reset.
  record = PlayerRecord::NewCharacter(record.UserName, record.Alias, record.PlayerNumber);
  SaveCurrentPlayer();
  AnyKeyPause();
  return NextStep::kLogInAgain;
}

}  // namespace soe
