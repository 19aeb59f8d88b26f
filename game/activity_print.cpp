/*
 * Passes the activities' printing, asking and blanking on to Game and its door, trims formatted
 * amounts, and draws numbers after a reseed, keeping no state of its own.
 */
#include "game/activity_print.h"

#include <algorithm>

namespace soe {

void ShowLineAt(Game& game, At at, std::string_view text, Pen pen) {
  game.PrintLine(text, at, pen);
}

void ShowTextAt(Game& game, At at, std::string_view text, Pen pen) { game.Print(text, at, pen); }

std::string AskKeyAfterText(Game& game, int row) { return game.AskKey(At{row, 0}); }

void BlankRow(Game& game, At at, int width) { game.door.Blank(at, width); }

std::string Thousands(int32_t amount) {
  const std::string text = Game::FormatThousands(std::to_string(amount));
  // An all-blank text gives npos, which min caps at the size, so substr returns an empty string
  // instead of throwing.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

int DrawAfterReseed(RandomSource& random, int n) {
  random.ReseedFromTimeOfDay();
  return random.Draw(n);
}

int FreshDraw(Game& game, int n) { return DrawAfterReseed(game.door.random(), n); }

}  // namespace soe
