// Supervision of the call: the inactivity limit, the end of the caller's
// time and the loss of carrier, each told to the caller, and the one way a
// call ends. The state is the CallSupervisor's and the TimeAccounts'.

#include <string>

#include "framework/door_session.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"

namespace soe {
namespace {

// "Keyboard timeout after 4.0 minutes . . .": whole minutes, then the
// remaining seconds as hundredths of a minute.
std::string KeyboardTimeoutText(int timeout) {
  return "Keyboard timeout after " + std::to_string(timeout / 60) + "." +
         std::to_string(timeout % 60 * 100 / 60) + " minutes . . .";
}

bool InCarrierCheckWindow(long long idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

}  // namespace

int32_t DoorSession::SecondsOfDay() const {
  const WallTime now = platform_.clock.Now();
  return now.hour * 3600 + now.minute * 60 + now.second;
}

void DoorSession::Delay(int n) {
  PresentLocal();
  platform_.clock.Sleep(DelaySeconds(n));
}

void DoorSession::CheckIdle() {
  // A call that is over is not timed out a second time.
  if (CallEnded()) return;
  const long long idle = supervisor_.IdleSeconds();
  if (supervisor_.KeyboardTimedOut(idle)) {
    NewLine(2);
    Print(KeyboardTimeoutText(supervisor_.keyboardTimeout()), At::Centred(0), Pen{12},
          Style{.colourCodes = false, .lineEnd = true, .bell = true});
    Delay(3);
    StartShutdown(CallEnd::kKeyboardTimeout);
    return;
  }
  if (accounts_.minutesLeftNow() < 2) {
    NewLine(1);
    Print("Sorry, but your time has expired!", At::Centred(0), Pen{12},
          Style{.colourCodes = false, .lineEnd = true, .bell = true});
    StartShutdown(CallEnd::kTimeExpired);
    return;
  }
  output_.screen().SetCursor(output_.cursorRow(), output_.cursorCol());
  RecheckCarrier(idle);
}

void DoorSession::RecheckCarrier(long long idle) {
  // Closing and reopening the line here would drop a caller on standard
  // input or a socket and could lower DTR on a modem: the line stays open
  // and only its carrier is looked at again.
  const bool remote = user().connectSpeed != "LOCAL" || !user().localMode;
  if (!InCarrierCheckWindow(idle) || !remote || output_.link() == nullptr) return;
  if (PollCarrier()) {
    CarrierLost();
  } else {
    user().localMode = false;
  }
}

void DoorSession::UpdateTimeAccounts() {
  try {
    accounts_.Update();
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  }
}

void DoorSession::CarrierLost() {
  if (supervisor_.exitOnCallEnd()) {
    if (user().localDisplay) {
      ClearScreen(0);
      static constexpr std::string_view kLost = "Carrier lost ...";
      output_.screen().PutText(10, 20, kLost, Attribute{12, 0, false});
      output_.screen().PutText(10, 20 + static_cast<int>(kLost.size()),
                               " Loading " + config().bbsName, Attribute{11, 0, false});
    }
    DoorExit("N");
  }
  supervisor_.NoteCarrierDropped();
  user().localMode = true;
  CloseCallerLink();
  StartShutdown(CallEnd::kCallerGone);
}

void DoorSession::StartShutdown(CallEnd cause) {
  supervisor_.End(cause);
  if (supervisor_.exitOnCallEnd()) DoorExit(FarewellModeFor(supervisor_.callEnd()));
}

bool DoorSession::PollCarrier() {
  // SIGHUP and SIGTERM are the hang-up of a line the door cannot see.
  return (output_.link() != nullptr && output_.link()->SerialCarrierLost()) ||
         HangupSignals::Received();
}

}  // namespace soe
