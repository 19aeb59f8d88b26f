// Log-in: ties the caller to a character by the BBS user name, or lets a
// new caller create one.

#include "game/game.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int kNameRow = 13, kNameColumn = 45, kNameLength = 18;
constexpr int kQuestionRow = 15, kQuestionColumn = 5;
constexpr int kRefusalRow = 12;

// Callers who cannot be let in.
constexpr std::string_view kOnAnotherNode =
    "Your }character} is already in the game on another }node}!";
constexpr std::string_view kGameFull =
    "The game is }full}: there is no room for a new }character}!";
constexpr std::string_view kUserNameTooLong =
    "Your }user name} is longer than the }30} characters this game keeps!";

// The player file keeps 30 characters of a user name: a longer one cannot
// be told from another caller's that begins with the same 30, so it could
// play someone else's character. Neither such a caller's own character
// could be told apart on the next visit.
bool UserNameTooLong(std::string_view userName) {
  return TrimTrailingBlanks(userName).size() > PlayerRecordView::kUserNameWidth;
}

// The new caller's dialogue, up to the created character. Loops until a
// free name is confirmed.
void CreateCharacter(Game& game) {
  Door& door = game.door;
  if (game.PlayerFileFull()) game.LeaveWithoutPlaying(kGameFull);
  game.ShowScreen("welcome.ans");
  for (;;) {
    std::string chosen;
    do {
      chosen = game.AskLine(At{kNameRow, kNameColumn}, kNameLength, Pen{15});
    } while (TrimTrailingBlanks(chosen).empty());

    // Leading blanks would make a second "Sir Bob" that only looks like
    // the first, and the name check compares without them.
    chosen.erase(0, chosen.find_first_not_of(' '));
    Door::ProperCase(chosen);
    const bool taken = game.AliasTaken(chosen);

    const At question{kQuestionRow, kQuestionColumn};
    if (taken) {
      game.PrintLine("That }name} is already in use here!", question, Pen{14});
      game.AnyKeyPause();
    } else if (game.AskYesNo(
                   "}" + TrimTrailingBlanks(chosen) + "} is the }name} you want? (}Y}/}N})",
                   question, Pen{14}, std::nullopt)) {
      if (!game.AppendNewCharacter(chosen)) game.LeaveWithoutPlaying(kGameFull);
      return;
    }
    door.Blank(At{kNameRow, kNameColumn}, 20);
    door.Blank(At{kQuestionRow, kQuestionColumn}, 50);
  }
}

}  // namespace

void Game::LeaveWithoutPlaying(std::string_view message) {
  // With no current record the quit path (also after a lost carrier in
  // the pause) writes nothing.
  CurrentRecord = 0;
  record = PlayerRecord{};
  door.ClearScreen();
  PrintLine(message, At::Centred(kRefusalRow), Pen{12});
  AnyKeyPause();
  QuitGame();
}

NextStep Game::LogIn() {
  if (UserNameTooLong(door.caller().userName)) LeaveWithoutPlaying(kUserNameTooLong);
  bool created = false;
  for (;;) {
    while (!FindPlayer(door.caller().userName)) {
      // The character just written must be found; another round would
      // append a second one.
      if (created) throw RunTimeError(err::kBadRecordNumber, 0, "new character not found");
      CreateCharacter(*this);
      ShowScreen("instruct.ans");
      AnyKeyPause();
      created = true;
    }
    if (!HoldPresence()) LeaveWithoutPlaying(kOnAnotherNode);
    // A maintenance pass that moved the records since the lookup sends the
    // caller round the lookup again.
    if (StoreLogInAndClearStaleFlags()) break;
  }
  if (record.IsDeadToday()) {
    ShowScreen("dead.ans");
    AnyKeyPause();
    QuitGame();
  }
  return NextStep::kBackToMainMenu;
}

}  // namespace soe
