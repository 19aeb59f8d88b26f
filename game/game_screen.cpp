// The game's print and ask layer: every screen, text and prompt goes
// through these, each call saying where and how.

#include <cstdlib>

#include "game/game.h"

namespace soe {
namespace {

constexpr const char* kScreenDirName = "ANSI";
constexpr size_t kThousandsField = 11;

}  // namespace

void Game::Print(std::string_view text, At at, Pen pen, Style style) {
  door.Print(text, at, pen, style);
}

void Game::PrintLine(std::string_view text, At at, Pen pen, Style style) {
  style.lineEnd = true;
  door.Print(text, at, pen, style);
}

// Screens are addressed by path from the game directory; the process's
// directory never changes. The door finds a name in another letter case.
void Game::ShowScreen(std::string_view fileName) {
  door.ClearScreen();
  door.ShowFile((gameDir / kScreenDirName / fileName).string());
}

std::string Game::AskKey(At at) {
  std::optional<std::string> answer = door.Ask(Prompt::Key(at));
  if (!answer) QuitGame();
  return *answer;
}

std::string Game::AskLine(At at, int maxLength, Pen echo) {
  std::optional<std::string> answer = door.Ask(Prompt::Line(at, maxLength, echo));
  if (!answer) QuitGame();
  return *answer;
}

void Game::AnyKeyPause() {
  door.Print("}(}Any Key to Continue})}", At::Centred(23), Pen{14});
  door.FlushInput();
  QuitIfCallEnded();
  AskKey(At{22, 1});
  door.BlankToLineEnd(At{23, 1});
}

// However the call ended, the game quits, which stores the player as the
// visit left the record (a fight as fought so far, the day's allowances
// charged) before the drop file goes back.
void Game::QuitIfCallEnded() {
  if (door.CallEnded()) QuitGame();
}

std::string Game::FormatThousands(std::string_view number) {
  const bool negative = !number.empty() && number.front() == '-';
  const std::string_view digits = negative ? number.substr(1) : number;
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  if (grouped.size() < kThousandsField) grouped.insert(0, kThousandsField - grouped.size(), ' ');
  return grouped;
}

bool Game::AskYesNo(std::string_view question, At at, Pen pen, std::optional<bool> defaultAnswer) {
  for (;;) {
    Print(question, at, pen);
    const std::string answer = AsciiUpper(AskKey(At{at.row, 0}));
    if (answer == "Y") return true;
    if (answer == "N") return false;
    if (answer.empty() && defaultAnswer) return *defaultAnswer;
  }
}

}  // namespace soe
