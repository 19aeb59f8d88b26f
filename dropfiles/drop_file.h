#pragma once
// Choosing a reader by the drop file's name, and the write-back at exit.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

class Environment;

// What a reader or writer needs from the session around it.
struct DropFileContext {
  Clock& clock;
  const Environment& environment;
  // Shows `text` ("Error reading System File!!", or "Error reading
  // PCBOARD.SYS" for a USERS.SYS without its PCBOARD.SYS) on a cleared
  // local screen, 12 on 0, row 19 column 20, and pauses 4 seconds. The
  // reader then throws RunTimeError(53, location) (62 for a PCBOARD.SYS
  // shorter than its record) or, for USERS.SYS, ProgramExit{1}. May be
  // empty (no screen to show it on).
  std::function<void(const std::string&)> showReadError;
};

// Thrown when the drop-file name matches no reader: the session shows the
// "Configuration error!" lines and ends the program.
struct UnknownDropFile {};

// Thrown by WriteDropFile for a type no writer knows (0: no drop file was
// read): nothing was written; the session shows the "ERROR!" banner with
// "Error writing System File!!" and goes on with the exit.
struct UnknownDropFileType {};

// The type of drop file the (upper-cased) path names, by the end of the
// name; dropfile::kNone when no reader takes it.
int DropFileTypeForPath(std::string_view upperPath);

// Picks and runs the reader for config.dropFilePath (upper-cased), opening
// config.dropFileOpenPath (as written; any case of its last component is
// found), sets dropFileType and normalises the record (firstName,
// localMode). Throws RunTimeError with the reader's location code on
// failure, UnknownDropFile for a name no reader takes, and ProgramExit{1}
// where the BBS's PCBoard files say no caller is on the node. A TRIBBS.SYS
// also sets the sysop's names in `config`.
//
// Location codes: CALLINFO.BBS 20, DOOR.SYS 30, DORINFOx.DEF 40, GTUSER.BBS
// 45, PCBOARD.SYS 50, USERS.SYS 60, DOOR32.SYS 70, TRIBBS.SYS 73,
// USERINFO.DAT 75 (its DOOR.SYS 30), SFDOORS.DAT 120.
void ReadDropFile(DoorUser& user, NodeConfig& config, DropFileContext& context);

// Writes the drop file back for the BBS with the minutes the caller has
// left, each file replaced whole by a rename (where a link points, when it
// is a link); the PCBoard user file's record is written in place. Nothing for GTUSER.BBS,
// DOOR32.SYS and type 5; the caller does not call it for a LOCAL run.
// Throws UnknownDropFileType for any other type, RunTimeError when a file
// cannot be written.
void WriteDropFile(const DoorUser& user, const NodeConfig& config, int minutesLeftNow,
                   int sysopTimeAdjust, DropFileContext& context);

// For fuzzing and tests: runs the reader of `type` on raw bytes, without
// files (for the PCBoard types, `bytes` is the PCBOARD.SYS or USERS.SYS
// record; the user file is not read). Never throws for any input.
void ParseDropFileBytes(int type, std::span<const uint8_t> bytes, std::string_view upperPath,
                        const WallTime& now, NodeConfig& config, DoorUser& user);

}  // namespace soe
