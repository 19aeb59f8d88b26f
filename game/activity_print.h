#pragma once
// Small print and ask helpers shared by the activities: every activity
// prints its texts with colour codes on at a given place, most in yellow.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/game.h"
#include "platform/random_source.h"

namespace soe {

// Most activity texts are yellow, with colour codes for the rest.
inline constexpr Pen kActivityPen{14};

// PrintLine / Print of `text` at `at`, colour codes on.
void ShowLineAt(Game& game, At at, std::string_view text, Pen pen = kActivityPen);
void ShowTextAt(Game& game, At at, std::string_view text, Pen pen = kActivityPen);

// One key, read right where the last text ended on `row`.
std::string AskKeyAfterText(Game& game, int row);

// Asks one key until it is one of `accepted` (upper case), or Enter alone
// when `enterMeans` is not 0 (Enter then counts as that key). A call that
// ends quits inside the prompt, so a caller who hung up never pays or plays
// by the default. `ask` draws the question and returns the key.
template <typename AskOnce>
char AskKeyUntil(std::string_view accepted, char enterMeans, AskOnce ask) {
  for (;;) {
    const std::string answer = AsciiUpper(ask());
    if (answer.size() == 1 && accepted.find(answer[0]) != std::string_view::npos) return answer[0];
    if (answer.empty() && enterMeans != 0) return enterMeans;
  }
}

// Blanks `width` columns from `at` in black.
void BlankRow(Game& game, At at, int width);

// An amount with thousands separators and no leading blanks.
std::string Thousands(int32_t amount);

// A draw from 1..n on a generator freshly reseeded from the time of day.
int DrawAfterReseed(RandomSource& random, int n);
int FreshDraw(Game& game, int n);

}  // namespace soe
