// Log-in: ties the caller to a character by the BBS user name, or lets a
// new caller create one.

#include "game/game.h"
#include "game/umn_counter.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr int kNameRow = 13, kNameColumn = 45, kNameLength = 18;
constexpr int kQuestionRow = 15, kQuestionColumn = 5;

// The new caller's dialogue, up to the created character. Loops until a
// free name is confirmed.
void CreateCharacter(Game& game) {
  DoorSession& door = game.door;
  game.ShowScreen("welcome.ans");
  for (;;) {
    std::string chosen;
    do {
      chosen = game.AskLine(At{kNameRow, kNameColumn}, kNameLength, Pen{15});
    } while (TrimTrailingBlanks(chosen).empty());

    // Leading blanks would make a second "Sir Bob" that only looks like
    // the first, and the name check compares without them.
    chosen.erase(0, chosen.find_first_not_of(' '));
    DoorSession::ProperCase(chosen);
    const bool taken = game.AliasTaken(chosen);

    const At question{kQuestionRow, kQuestionColumn};
    if (taken) {
      game.PrintLine("That }name} is already in use here!", question, Pen{14});
      game.AnyKeyPause();
    } else if (game.AskYesNo(
                   "}" + TrimTrailingBlanks(chosen) + "} is the }name} you want? (}Y}/}N})",
                   question, Pen{14}, std::nullopt)) {
      const int16_t number = TakeNextPlayerNumber(game.gameDir, door.shareRetry, door.clock());
      game.record = PlayerRecord::NewCharacter(door.user.userName, chosen, number);
      game.AppendPlayer();
      return;
    }
    door.Blank(At{kNameRow, kNameColumn}, 20);
    door.Blank(At{kQuestionRow, kQuestionColumn}, 50);
  }
}

}  // namespace

NextStep Game::LogIn() {
  bool created = false;
  for (;;) {
    while (!FindPlayer(door.user.userName)) {
      // The character just written must be found; another round would
      // append a second one.
      if (created) throw RunTimeError(err::kBadRecordNumber, 0, "new character not found");
      CreateCharacter(*this);
      ShowScreen("instruct.ans");
      AnyKeyPause();
      created = true;
    }
    HoldPresence();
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
