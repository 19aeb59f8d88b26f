// The game's error handler: tells the caller, appends one line to
// "sagas.err" in the game directory and ends the program with status 1.
// The player's record is not saved and the drop file is not written back.

#include <string>

#include "game/game.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

constexpr const char* kErrorLogName = "sagas.err";

std::string ErrorLogLine(int number, const WallTime& now) {
  return "Sagas of Eld Error: ERROR #" + std::to_string(number) + " on " + now.Date() + " at " +
         now.Time() + "\r\n";
}

}  // namespace

void Game::NoteInErrorLog(std::string_view text) const {
  const WallTime now = door.clock().Now();
  const std::string line = "Sagas of Eld Note: " + std::string(text) + ", on " + now.Date() +
                           " at " + now.Time() + "\r\n";
  try {
    SharedFile log = SharedFile::Open(gameDir / kErrorLogName, SharedFile::Mode::kAppend,
                                      SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                      door.shareRetries(), door.clock());
    log.Append(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
    log.Close();
  } catch (const RunTimeError&) {
    // A note lost is no reason to end the caller's game.
  }
}

void Game::GameError(int number) {
  door.ClearScreen();
  door.Print("}An} ERROR }has occurred}...Exiting {Sagas of Eld{", At::Centred(12), Pen{12});
  door.Delay(2);
  const std::string line = ErrorLogLine(number, door.clock().Now());
  SharedFile log = SharedFile::Open(PathFor(kErrorLogName), SharedFile::Mode::kAppend,
                                    SharedFile::Lock::kExclusive, SharedFile::Create::kYes,
                                    door.shareRetries(), door.clock());
  log.Append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
  log.Close();
  door.LocalLineEnd();
  throw ProgramExit{1};
}

}  // namespace soe
