#pragma once
// What the door shows: colour codes turned into ANSI sequences, the
// caller's cursor placed before every piece of text, the bytes queued on
// the caller's link and mirrored on the local screen, and the copy of what
// the caller has been sent.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dropfiles/door_user.h"
#include "framework/call_supervisor.h"
#include "framework/text_place.h"
#include "platform/caller_link.h"
#include "platform/console.h"
#include "platform/deferred_screen.h"
#include "platform/local_screen.h"

namespace soe {

class DoorOutput {
 public:
  // `user` says how the caller is shown to (ANSI, colour, the local
  // display, a local call); `supervisor` gives the keyboard limit that a
  // stalled send waits for.
  DoorOutput(const DoorUser& user, const CallSupervisor& supervisor, ConsoleTerminal& console)
      : user_(user), supervisor_(supervisor), console_(console) {}

  struct ColorParts {
    std::string fgPart;  // ESC + "[a;3x;"
    std::string bgPart;  // "4ym"
  };
  ColorParts AnsiColor(int fg, int bg) const;
  void DoorPrint(std::string_view text, int fg, int bg, int blink, int beep, int row, int col,
                 int newline, int centre, int caseMode, int codes);
  void Print(std::string_view text, At at, Pen pen, Style style);
  // Blanks `width` cells from `at` in black; both cursors end there.
  void Blank(At at, int width) { ClearLinePart(at.row, at.col, width, 0); }
  void NewLine(int count);
  // Clears both screens; true when the local display shows it (and the
  // status line is then due).
  bool ClearScreen(int bg);
  void ClearToEol(int row, int col, int bg);
  void ClearLinePart(int row, int col, int width, int bg);
  // A line end on the local console only, drawn at once.
  void LocalLineEnd();

  // Bytes for the caller alone (queued on the link) and for the local
  // screen alone.
  void SendToCaller(std::string_view bytes);
  void WriteLocal(std::string_view bytes);
  // The caller's queued output leaves (in one write), then both screens
  // take in what was shown and the local screen is drawn: everything the
  // door waits, pauses or hands over after.
  void Present();

  // Where the next text goes on the caller's screen, rows 1..23.
  int16_t cursorRow() const { return cursorRow_; }
  int16_t cursorCol() const { return cursorCol_; }
  void SetCursorRow(int row) { cursorRow_ = static_cast<int16_t>(row); }
  void SetCursorCol(int col) { cursorCol_ = static_cast<int16_t>(col); }
  void MoveCursorTo(int row, int col) {
    SetCursorRow(row);
    SetCursorCol(col);
  }
  // The next print shows its colour-code characters as they are.
  void SetSuppressCodes(bool suppress) { suppressCodes_ = suppress; }
  bool suppressCodes() const { return suppressCodes_; }

  // Both screens keep what is shown until it has left for the caller (or
  // until something looks at them).
  DeferredScreen& screen() { return screen_; }
  const DeferredScreen& screen() const { return screen_; }
  // What the caller has been sent: the screen copy of a chat or shell is
  // taken from it while the local display is off and shows nothing.
  const LocalScreen& callerScreen() const { return callerScreen_.Settled(); }

  CallerLink* link() { return link_.get(); }
  const CallerLink* link() const { return link_.get(); }
  void AttachLink(std::unique_ptr<CallerLink> link) { link_ = std::move(link); }
  void CloseLink();
  // The link's send stall limit follows the keyboard limit.
  void ApplySendStallLimit();

 private:
  std::string ColourSequence(int fg, int bg, bool blink) const;
  // The coloured form of `text` (colour codes turned into sequences when
  // `interpretCodes`); `plain` receives what it shows.
  std::string ColouredText(std::string_view text, int fg, int bg, bool blink, bool interpretCodes,
                           std::string& plain) const;
  void EraseAt(int row, int col, const std::string& sequence);
  // An empty print at (row, col): the cursor goes there on both sides.
  void PlaceCursor(int row, int col) {
    Print("", At{row, col}, Pen{0, 0}, Style{.colourCodes = false});
  }

  const DoorUser& user_;
  const CallSupervisor& supervisor_;
  ConsoleTerminal& console_;
  int16_t cursorRow_ = 1;
  int16_t cursorCol_ = 1;
  bool suppressCodes_ = false;
  DeferredScreen screen_;
  DeferredScreen callerScreen_;
  std::unique_ptr<CallerLink> link_;
};

}  // namespace soe
