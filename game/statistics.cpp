// Key Y: the player's own statistics on "stats.ans", whose labels stand
// beside the places the values are printed at.

#include "game/game.h"

namespace soe {
namespace {

std::string Plain(int32_t value) {
  const std::string formatted = Game::FormatThousands(std::to_string(value));
  return formatted.substr(formatted.find_first_not_of(' '));
}

}  // namespace

NextStep Game::ShowStatistics() {
  ShowScreen("stats.ans");
  const struct {
    std::string text;
    At at;
  } values[] = {
      {TrimTrailingBlanks(record.Alias), {5, 41}},
      {Plain(record.Experience), {10, 18}},
      {TrimTrailingBlanks(record.Armor), {10, 47}},
      {Plain(record.Gold), {12, 12}},
      {std::to_string(record.KnightBattles), {12, 56}},
      {std::to_string(record.Health) + "%", {14, 14}},
      {std::to_string(record.ArenaFights), {14, 55}},
      {TrimTrailingBlanks(record.Weapon), {16, 14}},
  };
  // Names and gear are shown as stored: their colour-code characters are
  // not interpreted.
  for (const auto& value : values)
    Print(value.text, value.at, Pen{11}, Style{.colourCodes = false});
  AnyKeyPause();
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
