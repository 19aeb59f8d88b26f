#pragma once
// "Ends the program" is this exception, caught in main, so that every way
// out unwinds the stack and restores the terminal.

namespace soe {

struct ProgramExit {
  int status = 0;
};

}  // namespace soe
