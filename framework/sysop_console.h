#pragma once
// The sysop's side of the local screen: rows 24 and 25 (the status line
// about the caller, or the help line of the sysop keys), the local display
// switch, the status line's 30-second mark, and whether a chat is on.

#include <cstdint>

#include "framework/drop_file_session.h"
#include "framework/time_accounts.h"
#include "platform/clock.h"
#include "platform/deferred_screen.h"

namespace soe {

class SysopConsole {
 public:
  SysopConsole(DeferredScreen& screen, DropFileSession& dropFile, const TimeAccounts& accounts,
               const Clock& clock)
      : screen_(screen), dropFile_(dropFile), accounts_(accounts), clock_(clock) {}

  // Both rows about the caller, with the minutes as the accounts last
  // counted them; nothing while the local display is off. The cursor goes
  // back to `row`, `col` of the text window.
  void ShowStatusLine(int row, int col);
  // The sysop keys and their switches in both rows (drawn only while the
  // local display is on); the help line counts as shown either way.
  void ShowHelpLine(int row, int col);
  bool helpLineShown() const { return helpLineShown_; }
  void ForgetHelpLine() { helpLineShown_ = false; }
  // Switches the local display off (a blank screen) or on; true when it
  // was switched on and the status line is due.
  bool ToggleLocalDisplay();
  // True once at each 30-second mark of the time of day.
  bool StatusMarkDue(int32_t secondOfDay);

  bool chatActive() const { return chatActive_; }
  void SetChatActive(bool active) { chatActive_ = active; }

 private:
  void BeginRows();
  int PutNodeNumber();
  void EndRows(int row, int col);
  void DrawRow24();
  void DrawRow25();

  DeferredScreen& screen_;
  DropFileSession& dropFile_;
  const TimeAccounts& accounts_;
  const Clock& clock_;
  bool helpLineShown_ = false;
  bool chatActive_ = false;
  int32_t statusMarkSecond_ = -1;
};

}  // namespace soe
