// The game's print and ask layer: every screen, text and prompt goes
// through these, reading the shared print and ask settings.

#include <cstdlib>

#include "game/game.h"

namespace soe {
namespace {

constexpr const char* kScreenDirName = "ANSI";
constexpr size_t kThousandsField = 11;

}  // namespace

void Game::PrintText() {
  door.DoorPrint(printText, printFg, printBg, printBlink, 0, printRow, printColumn, 0, printCentred,
                 0, printCodes);
}

void Game::PrintLine() {
  door.DoorPrint(printText, printFg, printBg, printBlink, 0, printRow, printColumn, 1, printCentred,
                 0, printCodes);
}

// Screens are addressed by path from the game directory; the process's
// directory never changes. A name in another letter case is found too.
void Game::ShowScreen(std::string_view fileName) {
  door.ClearScreen(0);
  const auto path = ResolveCaseInsensitive(gameDir / kScreenDirName / fileName);
  door.ShowFile(path.string(), 0, 1);
}

void Game::AskKey() {
  door.DoorInput(1, 0, 0, 0, 1, "", 0, 0, askRow, askColumn, 0);
  QuitIfCallEnded();
}

void Game::AskLine() {
  door.DoorInput(askMaxLength, 0, askFg, 0, 0, "", 0, 0, askRow, askColumn, 1);
  QuitIfCallEnded();
}

void Game::AnyKeyPause() {
  door.DoorPrint("}(}Any Key to Continue})}", 14, 0, 0, 0, 23, 0, 0, 1, 0, 1);
  door.FlushInput(0);
  QuitIfCallEnded();
  door.DoorInput(1, 0, 0, 0, 1, "", 0, 0, 22, 1, 0);
  QuitIfCallEnded();
  door.ClearToEol(23, 1, 0);
}

// However the call ended, the prompt never answers: the game quits, which
// stores the player as the visit left the record (a fight as fought so
// far, the day's allowances charged) before the drop file goes back.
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

std::string Game::AnswerUpper() const { return AsciiUpper(door.inputResult); }

// Kept for the prompts that still test their answers themselves; a prompt
// of a call that ended has already quit.
void Game::QuitIfCarrierGoneOnEmpty() { QuitIfCallEnded(); }

bool Game::AskYesNo(std::string_view question, std::optional<bool> defaultAnswer) {
  for (;;) {
    printText = std::string(question);
    PrintText();
    askRow = printRow;
    askColumn = 0;
    AskKey();
    const std::string answer = AnswerUpper();
    if (answer == "Y") return true;
    if (answer == "N") return false;
    if (answer.empty() && defaultAnswer) return *defaultAnswer;
  }
}

}  // namespace soe
