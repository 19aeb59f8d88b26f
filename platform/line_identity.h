#pragma once
// Whether two descriptors are one line, however each was named: a tty by
// its path, through a link, or as /dev/tty or /dev/console (resolved to
// the terminal behind them); any other file by device and inode.

namespace soe {

enum class SameLine {
  kNo,
  kYes,
  // One of them cannot be looked at, or names a terminal only indirectly
  // and the system does not say which.
  kCannotTell,
};

// kNo when either descriptor is not open.
SameLine CompareLines(int a, int b);

}  // namespace soe
