#pragma once
// Small print and ask helpers shared by the activities: every activity
// prints its texts with colour codes on at a given place, most in yellow.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/random_source.h"

namespace soe {

inline constexpr int kActivityColour = 14;

// PrintLine / PrintText of `text` at `row`, `column`, colour codes on.
void ShowLineAt(Game& game, int row, int column, std::string_view text, int fg = kActivityColour);
void ShowTextAt(Game& game, int row, int column, std::string_view text, int fg = kActivityColour);

// Where the next yes/no question (Game::AskYesNo) is printed, in yellow
// with colour codes on.
void PlaceQuestion(Game& game, int row, int column);

// One key, read right where the last text ended on `row`.
void AskKeyAfterText(Game& game, int row);
// One key at a fixed place.
void AskKeyAt(Game& game, int row, int column);

// Asks one key until it is one of `accepted` (upper case), or Enter alone
// when `enterMeans` is not 0 (Enter then counts as that key). A call that
// ends quits inside the prompt, so a caller who hung up never pays or plays
// by the default. `ask` draws the question and reads the key.
template <typename AskOnce>
char AskKeyUntil(Game& game, std::string_view accepted, char enterMeans, AskOnce ask) {
  for (;;) {
    ask();
    const std::string answer = game.AnswerUpper();
    if (answer.size() == 1 && accepted.find(answer[0]) != std::string_view::npos) return answer[0];
    if (answer.empty() && enterMeans != 0) return enterMeans;
  }
}

// Blanks `width` columns of `row` from `column` in black.
void BlankRow(Game& game, int row, int column, int width);

// An amount with thousands separators and no leading blanks.
std::string Thousands(int32_t amount);

// A draw from 1..n on a generator freshly reseeded from the time of day.
int DrawAfterReseed(RandomSource& random, int n);
int FreshDraw(Game& game, int n);

}  // namespace soe
