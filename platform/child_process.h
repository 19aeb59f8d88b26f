#pragma once
// What a child process of the door starts with before it runs another
// program.

namespace soe {

// The signal dispositions and mask a program the sysop runs expects: all
// by default, none blocked. Async-signal-safe: for use between fork and exec.
void ResetSignalsForChild();

}  // namespace soe
