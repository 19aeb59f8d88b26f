#pragma once
// The node configuration file the sysop writes for each node: the drop
// file's path, the BBS's name and the sysop's names, and for GTUSER.BBS the
// port and node lines.

#include <filesystem>
#include <string>
#include <string_view>

#include "dropfiles/door_user.h"
#include "platform/environment.h"

namespace soe {

// Both forms of line 1 with the placeholders %PCBDRIVE%, %PCBDIR%,
// %PCBNODE% and %WCNODEID% replaced (each its first occurrence only, in
// that order; an unset variable gives empty text). `chooser` is upper-cased
// before the replacement and picks the reader; `open` keeps the case as
// written, since Linux file names are case-sensitive.
struct DropFilePaths {
  std::string chooser;
  std::string open;
};
DropFilePaths ExpandDropFilePath(std::string_view line, const Environment& environment);

// Parses the file's text (LF or CR LF line ends). Throws RunTimeError
// "Input Past End" when it has fewer than four lines.
NodeConfig ParseNodeConfig(std::string_view text, const Environment& environment);

// Reads and parses the file; throws RunTimeError "File not found" (or the
// system's reason) when it cannot be read.
NodeConfig ReadNodeConfig(const std::filesystem::path& path, const Environment& environment);

}  // namespace soe
