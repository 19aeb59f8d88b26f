// The tavern: Hi/Lo, dice and a drink, each once a day.

#include "game/activity_print.h"
#include "game/game.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

constexpr int kColumn = 5;

void Say(Game& game, int row, const std::string& text) { ShowLineAt(game, At{row, kColumn}, text); }

struct DrawGame {
  int n;                       // values 1..n
  const char* thing;           // "card" or "die"
  const char* firstIs;         // "The first }card} drawn is }"
  char PlayerRecord::*played;  // the record's once-a-day flag
};

constexpr DrawGame kHiLo{11, "card", "The first }card} drawn is }", &PlayerRecord::PlayedHiLo};
constexpr DrawGame kDice{6, "die", "The first }die} is }", &PlayerRecord::PlayedDice};

// One game of higher or lower. The day's flag becomes "Y" as soon as the first
// value is drawn, so hanging up at the question does not buy a fresh try;
// it is stored at once, so neither does letting the question time out
// (an exit the game does not see) after an unpromising first value.
void PlayHigherOrLower(Game& game, PlayerRecord& player, const DrawGame& kind, int32_t prize) {
  const int first = FreshDraw(game, kind.n);
  player.*kind.played = 'Y';
  game.SaveCurrentPlayer();
  // Drawn among the other n - 1 values: never equal to the first.
  int second = FreshDraw(game, kind.n - 1);
  if (second >= first) ++second;

  const std::string thing = kind.thing;
  Say(game, 10, kind.firstIs + std::to_string(first) + "}");
  const char guess = AskKeyUntil("HL", 0, [&] {
    Say(game, 12, "Will the }next} " + thing + " be }higher} or }lower}? (}H}/}L})");
    return game.AskKey(At{12, 49});
  });
  Say(game, 14, "The }next} " + thing + " is }" + std::to_string(second) + "}");
  if ((guess == 'H' && second > first) || (guess == 'L' && second < first)) {
    player.Gold = CheckedAdd<int32_t>(player.Gold, prize);
    Say(game, 16, "You have }won}!  You have been granted }" + Thousands(prize) + "} Gold!");
  } else {
    Say(game, 16, "Sorry...You have }not} chosen }correctly}...");
  }
  game.AnyKeyPause();
}

void TakeDrink(Game& game, PlayerRecord& player, int32_t prize) {
  const int k = FreshDraw(game, 100);
  player.HadDrink = 'Y';
  game.SaveCurrentPlayer();  // as for the games: a timed-out pause buys no second drink
  Say(game, 10, "You get handed a }strange} looking concoction and }drink} it quickly...");
  game.door.Delay(1);
  if (k < 30) {
    Say(game, 12, "The }drink} does not sit well...You gain }nothing} this time...");
  } else {
    player.Experience = CheckedAdd<int32_t>(player.Experience, prize);
    Say(game, 12,
        "The }drink} went went down well...You gain }" + Thousands(prize) + "} Experience!");
  }
  game.AnyKeyPause();
}

void AlreadyDone(Game& game, const std::string& text) {
  Say(game, 10, text);
  game.AnyKeyPause();
}

}  // namespace

NextStep Game::VisitTavern() {
  ShowScreen("tavern.ans");
  for (;;) {
    for (int row = 10; row <= 18; ++row) BlankRow(*this, At{row, kColumn}, 70);
    const char key = AskKeyUntil("HDOL", 0, [&] { return AskKey(At{8, 47}); });
    const int32_t prize = CheckedMul<int32_t>(FreshDraw(*this, 1000), record.Level);
    switch (key) {
      case 'H':
        if (record.PlayedHiLo == 'Y')
          AlreadyDone(*this, "Sorry...You have }already} played }Hi/Lo} once today");
        else
          PlayHigherOrLower(*this, record, kHiLo, prize);
        break;
      case 'D':
        if (record.PlayedDice == 'Y')
          AlreadyDone(*this, "Sorry...You have }already} played the }Dice Game} once today");
        else
          PlayHigherOrLower(*this, record, kDice, prize);
        break;
      case 'O':
        if (record.HadDrink == 'Y')
          AlreadyDone(*this, "Sorry...You have }already} had a }Drink} once today");
        else
          TakeDrink(*this, record, prize);
        break;
      default:
        return NextStep::kBackToMainMenu;
    }
  }
}

}  // namespace soe
