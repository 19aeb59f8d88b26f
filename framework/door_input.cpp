// All waiting for keys: the caller's and the sysop's keys read together,
// echoed, edited and wrapped, while the call is supervised between keys.

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "framework/door_session.h"
#include "platform/console.h"

namespace soe {
namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kDelete = 127;
constexpr int kLastColumn = 80;

}  // namespace

long long DoorSession::WholeSecondsSince(double monotonic) const {
  return static_cast<long long>(std::floor(MonotonicNow() - monotonic));
}

void DoorSession::DoorInput(int maxLen, int32_t waitLimit, int fg, int bg, int autoReturn,
                            std::string_view prompt, int promptFg, int promptBg, int row, int col,
                            int echo) {
  output_.screen().SetCursorVisible(true);
  input_.SetAnswer({});
  supervisor_.MarkActivity();
  LineInput::Call call;
  call.maxLen = maxLen;
  call.fg = fg;
  call.bg = bg;
  call.autoReturn = autoReturn == 1;
  call.echo = echo == 1;
  call.start = MonotonicNow();
  call.waitLimit = std::llabs(static_cast<long long>(waitLimit));
  Print(prompt, At{row, col}, Pen{promptFg, promptBg});
  call.startCol = output_.cursorCol();  // typing starts where the prompt left the cursor

  // One pass per key or per thing due: between passes the door sleeps
  // until input comes or the call needs looking at.
  const double callDue = call.waitLimit != 0 ? call.start + static_cast<double>(call.waitLimit) + 1
                                             : std::numeric_limits<double>::infinity();
  while (!InputPass(call)) {
    PresentLocal();
    WaitForInputOrDue(callDue);
  }
}

bool DoorSession::InputPass(LineInput::Call& call) {
  unsigned char fromCaller = 0;
  if (!SuperviseInputPass(fromCaller)) return true;
  const int localKey = platform_.console.ReadKey();
  // Extended keys (scan code x 256) are never typed characters.
  const unsigned char localChar =
      localKey > 0 && localKey < 256 ? static_cast<unsigned char>(localKey) : 0;

  if (fromCaller == kBackspace || localChar == kBackspace) EraseTyped(call);
  if (fromCaller == kEnter || localChar == kEnter) {
    FinishInput(call);
    return true;
  }
  if ((fromCaller >= 32 || localChar >= 32) && fromCaller <= 127 && localChar <= 127) {
    supervisor_.MarkActivity();
    // The sysop's key wins when both sides typed in the same pass.
    if (TypeCharacter(call, localChar >= 32 ? localChar : fromCaller)) {
      FinishInput(call);
      return true;
    }
  }
  if (localKey != 0) {
    supervisor_.MarkActivity();
    if (sysop_.chatActive() && localKey == kEscape) {
      input_.SetAnswer(std::string(1, static_cast<char>(kEscape)));
      return true;
    }
    // Only the local keyboard reaches the sysop keys.
    HandleSysopKey(localKey);
  }
  if (call.waitLimit != 0 && WholeSecondsSince(call.start) > call.waitLimit) {
    input_.SetAnswer("-1");
    return true;
  }
  return false;
}

bool DoorSession::SuperviseInputPass(unsigned char& fromCaller) {
  CheckIdle();
  if (CallEnded()) return false;
  RedrawStatusOnMark();
  if (!user().localMode) {
    if (PollCarrier()) CarrierLost();
    fromCaller = ReceiveCallerKey();
  } else if (!supervisor_.carrierDropped() && PollCarrier()) {
    // A hang-up signal in a local run ends it the same way.
    CarrierLost();
  }
  // The call is over (the caller gone, the time up, the sysop's F8): the
  // input returns at once and the game sees why.
  return !CallEnded();
}

unsigned char DoorSession::ReceiveCallerKey() {
  if (output_.link() == nullptr) return 0;
  const unsigned char byte = output_.link()->SerialReceive();
  if (byte == 0 || input_.callerEscapes().Swallow(byte, MonotonicNow())) return 0;
  // Many terminals send DEL for their Backspace key.
  return byte == kDelete ? kBackspace : byte;
}

void DoorSession::RedrawStatusOnMark() {
  if (sysop_.StatusMarkDue(SecondsOfDay())) StatusLine();
}

void DoorSession::EraseTyped(LineInput::Call& call) {
  // Silent input was never shown: erasing on screen would eat the prompt.
  if (!call.echo) {
    input_.EraseLast();
    return;
  }
  if (!input_.answer().empty()) {
    if (user().localDisplay) EraseLocalCellBeforeCursor();
    SendToCaller("\b \b");
    output_.SetCursorCol(output_.cursorCol() - 1);
    if (output_.cursorCol() < 1) {
      output_.SetCursorCol(kLastColumn);
      output_.SetCursorRow(std::max(1, output_.cursorRow() - 1));
    }
    input_.EraseLast();
    output_.screen().SetCursor(output_.cursorRow(), output_.cursorCol());
    return;
  }
  if (!input_.TakeBackWrapped(call)) return;
  const int lineStart = call.wrapLines.empty() ? call.startCol : 1;
  output_.SetCursorCol(
      static_cast<int>(std::min<size_t>(kLastColumn, input_.answer().size() + lineStart)));
  output_.SetCursorRow(std::max(1, output_.cursorRow() - 1));
  Print("", At{output_.cursorRow(), output_.cursorCol()}, Pen{call.fg, call.bg},
        Style{.colourCodes = false});
}

void DoorSession::EraseLocalCellBeforeCursor() {
  int row = output_.screen().CursorRow();
  int col = output_.screen().CursorCol() - 1;
  if (col < 1) {
    if (row > 1) {
      --row;
      col = kLastColumn;
    } else {
      col = 1;
    }
  }
  output_.screen().PutCell(row, col, Cell{' ', output_.screen().CurrentAttribute()});
  output_.screen().SetCursor(row, col);
}

bool DoorSession::TypeCharacter(LineInput::Call& call, unsigned char ch) {
  if (input_.Full(call) && !call.autoReturn) {
    Print("", At{}, Pen{0, 0}, Style{.colourCodes = false, .bell = true});
    return false;
  }
  const std::string typed(1, static_cast<char>(ch));
  if (call.echo) Print(typed, At{}, Pen{call.fg, call.bg}, Style{.colourCodes = false});
  input_.Type(static_cast<char>(ch));
  // Only echoed text wraps: silent input must never be shown.
  if (call.echo && output_.cursorCol() >= kLastColumn && !WrapLastWord(call)) return true;
  return call.autoReturn && input_.Full(call);
}

bool DoorSession::WrapLastWord(LineInput::Call& call) {
  // One long word stays in column 80.
  if (input_.answer().find(' ') == std::string::npos) return true;
  if (!LineInput::CanWrap(call)) return false;
  const std::string rest = input_.WrapLastWord(call).value_or("");
  output_.SetCursorCol(output_.cursorCol() - static_cast<int>(rest.size()));
  Print(std::string(rest.size(), ' '), At{output_.cursorRow(), output_.cursorCol()},
        Pen{call.fg, call.bg}, Style{.colourCodes = false, .lineEnd = true});
  Print(rest, At{}, Pen{call.fg, call.bg}, Style{.colourCodes = false});
  return true;
}

void DoorSession::FinishInput(LineInput::Call& call) {
  if (!input_.TakeSkipLineEnd()) NewLine(1);
  input_.Finish(call);
}

void DoorSession::WaitEnter() {
  if (output_.cursorRow() == 23) NewLine(1);
  const int16_t savedRow = output_.cursorRow(), savedCol = output_.cursorCol();
  if (user().ansiOn) {
    ClearToEol(23, 1, 0);
    Print(" Press <%}ENTER}> to Continue ", At{23, 1, true}, Pen{12});
  } else {
    if (output_.cursorRow() < 23) NewLine(1);
    Print(std::string(27, ' ') + " Press <ENTER> to Continue ", At{}, Pen{15},
          Style{.colourCodes = false});
  }
  input_.SkipNextLineEnd();
  DoorInput(80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0);
  if (user().ansiOn) {
    ClearToEol(23, 1, 0);
    output_.MoveCursorTo(savedRow, savedCol);
  }
}

std::optional<std::string> DoorSession::Ask(const Prompt& prompt) {
  DoorInput(prompt.maxLength, 0, prompt.echoPen.fg, prompt.echoPen.bg, prompt.hotKey ? 1 : 0, "", 0,
            0, prompt.at.row, prompt.at.col, prompt.echo ? 1 : 0);
  if (CallEnded()) return std::nullopt;
  return input_.answer();
}

void DoorSession::FlushInput(int which) {
  if (which != 2 && output_.link() != nullptr) {
    output_.link()->SerialPurgeInput();
    input_.callerEscapes().Reset();
  }
  if (which != 1) platform_.console.FlushKeys();
}

}  // namespace soe
