#include "game/activity_print.h"

#include <algorithm>

namespace soe {

namespace {

void SetPrint(Game& game, int row, int column, std::string_view text, int fg) {
  game.printText = std::string(text);
  game.printFg = fg;
  game.printRow = row;
  game.printColumn = column;
  game.printCentred = 0;
  game.printCodes = 1;
}

}  // namespace

void ShowLineAt(Game& game, int row, int column, std::string_view text, int fg) {
  SetPrint(game, row, column, text, fg);
  game.PrintLine();
}

void ShowTextAt(Game& game, int row, int column, std::string_view text, int fg) {
  SetPrint(game, row, column, text, fg);
  game.PrintText();
}

void PlaceQuestion(Game& game, int row, int column) {
  SetPrint(game, row, column, game.printText, kActivityColour);
}

void AskKeyAfterText(Game& game, int row) {
  game.askRow = row;
  game.askColumn = 0;
  game.AskKey();
}

void AskKeyAt(Game& game, int row, int column) {
  game.askRow = row;
  game.askColumn = column;
  game.AskKey();
}

void BlankRow(Game& game, int row, int column, int width) {
  game.door.ClearLinePart(row, column, width, 0);
}

std::string Thousands(int32_t amount) {
  const std::string text = Game::FormatThousands(std::to_string(amount));
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

int DrawAfterReseed(RandomSource& random, int n) {
  random.ReseedFromTimeOfDay();
  return random.Draw(n);
}

int FreshDraw(Game& game, int n) { return DrawAfterReseed(game.door.random(), n); }

}  // namespace soe
