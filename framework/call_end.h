#pragma once
// Why a call is over. Every cause is one state of the session: the input
// returns at once from then on, and the game answers at its next prompt
// with its own quit, so that the player is stored before the drop file
// goes back to the BBS.

#include <string_view>

namespace soe {

enum class CallEnd {
  kOngoing,
  kCallerGone,       // the carrier dropped, or the line's hang-up signal came
  kKeyboardTimeout,  // the caller stopped typing for longer than the limit
  kTimeExpired,      // the caller's minutes are used up
  kSysopEnded,       // the sysop's F8
};

// The farewell mode DoorExit is given for a call that ends this way: a
// caller who is gone is sent nothing more.
inline std::string_view FarewellModeFor(CallEnd end) {
  return end == CallEnd::kCallerGone ? "N" : "Y";
}

}  // namespace soe
