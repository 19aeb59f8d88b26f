#pragma once
// What a door sees of the framework: the one interface the game is written
// against. The game prints and asks through values (text_place.h), reads
// the caller, the node and the state of the call, and never the session's
// own state. `DoorSession` implements it; only the programs and the tests
// wire a session to a game.

#include <cstdint>
#include <cstdlib>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/door_user.h"
#include "framework/call_end.h"
#include "framework/text_place.h"
#include "platform/clock.h"
#include "platform/random_source.h"
#include "platform/shared_file.h"

namespace soe {

// What a door tells the framework about itself before start-up: its title
// and version (the status line, the farewell) and the keyboard limit in
// seconds.
struct DoorIdentity {
  std::string name;
  std::string version;
  int16_t keyboardTimeout = 0;
};

class Door {
 public:
  virtual ~Door() = default;

  // --- start-up and exit ---------------------------------------------
  // `args` are the words of the command line after the program name.
  virtual void DoorStartup(const std::vector<std::string>& args, const DoorIdentity& identity) = 0;
  // From here on the framework no longer ends the program when the call
  // ends: the door sees the end at its next prompt and quits itself, with
  // what it must store stored.
  virtual void LeaveCallEndToDoor() = 0;
  // Every screen goes in ANSI colour, whatever the drop file or the
  // terminal probe said.
  virtual void ForceAnsiColour() = 0;
  // Asks the caller's terminal for its cursor place: an answer means it
  // speaks ANSI.
  virtual void DetectGraphics() = 0;
  // How often, and after what pause in ticks of the PC timer, an open of a
  // file another node holds is tried again.
  virtual void SetShareRetry(int retries, int delay) = 0;
  // Sends the farewell (mode "N": nothing more to a caller who is gone),
  // writes the drop file back and ends the program (ProgramExit).
  [[noreturn]] void DoorExit(std::string_view mode) {
    EndProgram(mode);
    std::abort();  // an implementation that returns is a fault of its own
  }
  // Where start-up failures are told beside the local screen.
  virtual std::ostream& Diagnostics() const = 0;

  // --- what the door reads ---------------------------------------------
  // The caller as the drop file and the start-up made them.
  virtual const DoorUser& caller() const = 0;
  virtual const NodeConfig& nodeConfig() const = 0;
  // "LOCAL" on the command line: the sysop plays at the console.
  virtual bool RunsLocally() const = 0;
  virtual const ShareRetry& shareRetries() const = 0;
  virtual Clock& clock() = 0;
  virtual RandomSource& random() = 0;

  // --- output ----------------------------------------------------------
  virtual void Print(std::string_view text, At at, Pen pen, Style style = {}) = 0;
  // Blanks `width` cells from `at` in black, or the rest of its line.
  virtual void Blank(At at, int width) = 0;
  virtual void BlankToLineEnd(At at) = 0;
  virtual void ClearScreen() = 0;
  // Sends a screen file whole, with no pause after it (keys pressed
  // meanwhile are lost); one that cannot be read shows "File not found!".
  // A name in another letter case is found too.
  virtual void ShowFile(std::string_view name) = 0;
  // A line end on the local console only, drawn at once (the last thing
  // the game's error handler shows before the program ends).
  virtual void LocalLineEnd() = 0;
  // What the caller sees of `text` printed with its colour codes
  // interpreted: the characters, without the codes and their prefixes.
  static std::string ShownText(std::string_view text);
  // Whether `text` holds a colour-code character: without one it shows as
  // it is.
  static bool HasColourCodes(std::string_view text);
  // Capitals at the start of every run of letters, the rest lower case; a
  // Roman numeral after a first and last name in capitals.
  static void ProperCase(std::string& name);

  // --- input and time --------------------------------------------------
  // The caller's answer to `prompt`, or nothing when the call has ended
  // (the caller gone, a time-out, the time used up, the sysop's F8): an
  // answer that can never be mistaken for an empty line.
  virtual std::optional<std::string> Ask(const Prompt& prompt) = 0;
  // Drops the keys the caller and the sysop typed ahead.
  virtual void FlushInput() = 0;
  // Sends what is queued, then pauses `n` times 18 ticks of the PC timer
  // (about `n` seconds).
  virtual void Delay(int n) = 0;
  virtual CallEnd callEnd() const = 0;
  virtual bool CallEnded() const = 0;

 private:
  // DoorExit's work; never returns.
  virtual void EndProgram(std::string_view mode) = 0;
};

}  // namespace soe
