#pragma once
// Choosing a reader by the drop file's name, and the write-back at exit.

#include <functional>
#include <string>

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

// What a reader or writer needs from the session around it.
struct DropFileContext {
  Clock& clock;
  const class Environment& environment;
  // Shows "Error reading System File!!" (cleared screen, 12 on 0, row 19
  // column 20) and pauses 4 seconds; the reader then throws
  // RunTimeError(53, location).
  std::function<void(const std::string&)> showReadError;
};

// Thrown when the drop-file name matches no reader: the session shows the
// "Configuration error!" lines and ends the program.
struct UnknownDropFile {};

// Thrown by the writer for an unknown type: the session shows "Error
// writing System File!!".
struct UnknownDropFileType {};

// Picks and runs the reader for config.dropFilePath, sets dropFileType and
// normalises the record (firstName, localMode). Throws RunTimeError with
// the reader's location code on failure, UnknownDropFile for a name no
// reader takes.
void ReadDropFile(DoorUser& user, NodeConfig& config, DropFileContext& context);

// Writes the drop file back for the BBS with the minutes the caller has
// left. Nothing for local sessions, GTUSER.BBS, DOOR32.SYS.
void WriteDropFile(const DoorUser& user, const NodeConfig& config, int minutesLeftNow,
                   int sysopTimeAdjust, DropFileContext& context);

}  // namespace soe
