#pragma once
// The door framework: one session per call, the facade the programs, the
// tests and the game (through Door: framework/door.h) call. It owns the
// parts of a call, each keeping its own state: DropFileSession (what the
// BBS told the door and what goes back), CallSupervisor (the state of the
// call), TimeAccounts (the caller's minutes), SysopConsole (the sysop's
// rows of the local screen), LineInput (the typed answer) and DoorOutput
// (the cursor, the screens and the caller's link), and runs the flows that
// span them. The platform pieces come in through DoorPlatform, so a whole
// session runs inside a test.
//
// The session's own flows are split by job: door_input.cpp (DoorInput,
// the game's Ask, WaitEnter, FlushInput), wait_schedule.cpp,
// supervision.cpp (CheckIdle, carrier, StartShutdown: the one way a call
// ends), show_file.cpp, startup.cpp, door_exit.cpp, sysop_keys.cpp,
// chat.cpp, shell.cpp, screen_copy.cpp, error_handler.cpp, banner.cpp.

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/door_user.h"
#include "framework/call_end.h"
#include "framework/call_supervisor.h"
#include "framework/door.h"
#include "framework/door_output.h"
#include "framework/drop_file_session.h"
#include "framework/line_input.h"
#include "framework/screen_file_cache.h"
#include "framework/sysop_console.h"
#include "framework/text_place.h"
#include "framework/time_accounts.h"
#include "platform/caller_link.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_version.h"
#include "platform/local_screen.h"
#include "platform/random_source.h"
#include "platform/shared_file.h"

namespace soe {

struct DoorPlatform {
  Clock& clock;
  ConsoleTerminal& console;
  LinkFactory& links;
  const Environment& environment;
  RandomSource& random;
  // The directory the program started in; every relative path is taken
  // from here (the process's directory is never changed).
  std::filesystem::path workDir = ".";
  // Where start-up failures are also reported for the sysop (a door with
  // no console shows nothing locally); nullptr = standard error.
  std::ostream* diagnostics = nullptr;
  // The file system's clock, which file stamps are read against (a test
  // gives one that makes its files old).
  FileClock fileClock = SystemFileClock;
};

class DoorSession : public Door {
 public:
  explicit DoorSession(DoorPlatform platform);
  ~DoorSession() override;
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  // --- start-up and exit ---------------------------------------------
  // `args` are the words of the command line after the program name.
  void DoorStartup(const std::vector<std::string>& args);
  void DoorStartup(const std::vector<std::string>& args, const DoorIdentity& identity) override {
    SetIdentity(identity);
    DoorStartup(args);
  }
  void SetIdentity(const DoorIdentity& identity) {
    dropFile_.SetIdentity(identity.name, identity.version);
    supervisor_.SetKeyboardTimeout(identity.keyboardTimeout);
  }
  void LeaveCallEndToDoor() override { supervisor_.SetExitOnCallEnd(false); }
  // Every screen goes in ANSI colour, whatever the drop file or the
  // terminal probe said.
  void ForceAnsiColour() override {
    user().ansiOn = true;
    user().colorOn = true;
  }
  // Where start-up failures are told beside the local screen (standard
  // error, unless the platform names another stream).
  std::ostream& Diagnostics() const override;
  void DetectGraphics() override;
  [[noreturn]] void DoorExit(std::string_view mode);
  void SetShareRetry(int retries, int delay) override { dropFile_.SetShareRetry(retries, delay); }

  // --- output ----------------------------------------------------------
  // The cursor, the screens and the caller's link.
  DoorOutput& output() { return output_; }
  const DoorOutput& output() const { return output_; }
  using ColorParts = DoorOutput::ColorParts;
  ColorParts AnsiColor(int fg, int bg) const { return output_.AnsiColor(fg, bg); }
  void DoorPrint(std::string_view text, int fg, int bg, int blink, int beep, int row, int col,
                 int newline, int centre, int caseMode, int codes) {
    output_.DoorPrint(text, fg, bg, blink, beep, row, col, newline, centre, caseMode, codes);
  }
  // DoorPrint as the game asks for it: the place, the colours and the
  // style as values.
  void Print(std::string_view text, At at, Pen pen, Style style = {}) override {
    output_.Print(text, at, pen, style);
  }
  // Blanks `width` cells from `at` in black, or the rest of its line;
  // both cursors end there.
  void Blank(At at, int width) override { output_.Blank(at, width); }
  void BlankToLineEnd(At at) override { output_.ClearToEol(at.row, at.col, 0); }
  void NewLine(int count) { output_.NewLine(count); }
  void ClearScreen() override { ClearScreen(0); }
  // Both screens cleared; the status line drawn again below the local one.
  void ClearScreen(int bg) {
    if (output_.ClearScreen(bg)) StatusLine();
  }
  void ClearToEol(int row, int col, int bg) { output_.ClearToEol(row, col, bg); }
  void ClearLinePart(int row, int col, int width, int bg) {
    output_.ClearLinePart(row, col, width, bg);
  }
  void LocalLineEnd() override { output_.LocalLineEnd(); }

  // --- input -----------------------------------------------------------
  void DoorInput(int maxLen, int32_t waitLimit, int fg, int bg, int autoReturn,
                 std::string_view prompt, int promptFg, int promptBg, int row, int col, int echo);
  void WaitEnter();
  // The answer the last input gave, and the wish to skip its line end.
  LineInput& lineInput() { return input_; }
  const LineInput& lineInput() const { return input_; }
  // The caller's answer to `prompt`, or nothing when the call has ended
  // (the caller gone, a time-out, the time used up, the sysop's F8): an
  // answer that can never be mistaken for an empty line.
  std::optional<std::string> Ask(const Prompt& prompt) override;
  void FlushInput() override { FlushInput(0); }
  // 1 = the caller's pending keys, 2 = the sysop's, anything else both.
  void FlushInput(int which);

  // --- time and supervision --------------------------------------------
  int32_t SecondsOfDay() const;
  void Delay(int n) override;
  void CheckIdle();
  void UpdateTimeAccounts();
  void CarrierLost();
  // The one way a call ends, whatever the cause: the first cause is kept
  // and every input returns at once from then on. With `exitOnCallEnd`
  // the program ends here; otherwise the game sees it at its next prompt.
  void StartShutdown(CallEnd cause);
  CallEnd callEnd() const override { return supervisor_.callEnd(); }
  bool CallEnded() const override { return supervisor_.Ended(); }
  // The call's state and its minutes.
  CallSupervisor& supervisor() { return supervisor_; }
  const CallSupervisor& supervisor() const { return supervisor_; }
  TimeAccounts& accounts() { return accounts_; }
  const TimeAccounts& accounts() const { return accounts_; }

  // --- status line and sysop keys ----------------------------------------
  SysopConsole& sysopConsole() { return sysop_; }
  const SysopConsole& sysopConsole() const { return sysop_; }
  void StatusLine();
  void HelpLine();
  void HandleSysopKey(int code);
  void ToggleLocalDisplay();

  // --- chat and shell ----------------------------------------------------
  void RunShell();
  void RunChat();
  void SaveScreen(ScreenCells& buffer, int page, int plainCopy) const;
  void RestoreScreen(const ScreenCells& buffer);

  // --- screen files ------------------------------------------------------
  void ShowFile(std::string_view name) override { ShowFile(name, 0, 1); }
  void ShowFile(std::string_view name, int pauseMode, int noAbort);
  int16_t FileOpenable(std::string_view name) const;
  int16_t FileMissing(std::string_view name) const;

  // --- errors ------------------------------------------------------------
  [[noreturn]] void ErrorText(int number, int location);
  static std::string ErrorMessage(int number);
  void Banner(std::string_view text, std::string_view fill, int row, int col, int attribute);
  // The large blinking "ERROR!" above the message row of the error screens.
  void ErrorBanner();
  static int MakeAttr(int fg, int bg);
  // Records an error handled elsewhere, for the line DoorExit logs.
  void RecordError(int number, int location) { dropFile_.RecordError(number, location); }

  // --- what the BBS told the door -----------------------------------------
  DoorUser& user() { return dropFile_.user(); }
  const DoorUser& user() const { return dropFile_.user(); }
  NodeConfig& config() { return dropFile_.config(); }
  const NodeConfig& config() const { return dropFile_.config(); }
  DropFileSession& dropFile() { return dropFile_; }
  const DropFileSession& dropFile() const { return dropFile_; }
  // The old driver's answer when the caller's line opened (0x1954), 0
  // before that.
  int16_t portStatus() const { return portStatus_; }

  // --- access for the game and for tests -----------------------------------
  Clock& clock() override { return platform_.clock; }
  RandomSource& random() override { return platform_.random; }
  const DoorUser& caller() const override { return dropFile_.user(); }
  const NodeConfig& nodeConfig() const override { return dropFile_.config(); }
  bool RunsLocally() const override { return dropFile_.localRun(); }
  const ShareRetry& shareRetries() const override { return dropFile_.shareRetry(); }
  const Environment& environment() const { return platform_.environment; }
  const std::filesystem::path& workDir() const { return platform_.workDir; }
  std::filesystem::path PathFor(std::string_view name) const { return dropFile_.PathFor(name); }
  DeferredScreen& screen() { return output_.screen(); }
  const DeferredScreen& screen() const { return output_.screen(); }
  CallerLink* link() { return output_.link(); }
  ConsoleTerminal& console() { return platform_.console; }
  // Tests hand the session a caller link without running the start-up.
  void AttachLinkForTest(std::unique_ptr<CallerLink> link) { output_.AttachLink(std::move(link)); }

 private:
  // Helpers shared between the implementation files.
  void SendToCaller(std::string_view bytes) { output_.SendToCaller(bytes); }
  void WriteLocal(std::string_view bytes) { output_.WriteLocal(bytes); }
  // Everything the door waits, pauses or hands over after goes through
  // here: the caller's queued output leaves (in one write) and the local
  // screen is drawn.
  void PresentLocal() { output_.Present(); }
  void OpenCallerLink();
  void CloseCallerLink();
  bool PollCarrier();
  // Sleeps until input comes or the next thing the call must do is due
  // (wait_schedule.cpp); `callDue` is the input call's own limit on the
  // monotonic clock (infinity for none).
  void WaitForInputOrDue(double callDue);
  double SecondsUntilDue(double callDue);
  double TimeRunsOutAt();
  double MonotonicNow() const { return platform_.clock.Monotonic(); }

  // Start-up and exit (startup.cpp, door_exit.cpp, error_handler.cpp).
  void ReadConfigurationAndDropFile(const std::string& configPath);
  void ShowDropFileReadError(const std::string& message);
  [[noreturn]] void EndWithoutConfigurationFile();
  [[noreturn]] void EndWithConfigurationError();
  [[noreturn]] void EndWithoutCallerName();
  // Detaches the local console when its terminal is (or may be) the line
  // `fd`; `told`: whether the sysop has been told already.
  void ReleaseConsoleFromCallerLine(int fd, bool& told);
  bool AnswerHoldsBracket(double seconds);
  void SayFarewell();
  void WriteDropFileBack();
  // Sysop keys (sysop_keys.cpp).
  void ToggleAndShowHelp(bool& flag);
  void ToggleSysopFlag(std::string_view letter);
  // Chat and shell (chat.cpp, shell.cpp).
  void ReturnToSavedCursor(int16_t row, int16_t col);
  // Input (door_input.cpp).
  // One pass of the input loop; true when the call is over.
  bool InputPass(LineInput::Call& call);
  // The checks of each pass and the caller's byte; false when the caller
  // is gone and the door goes on locally.
  bool SuperviseInputPass(unsigned char& fromCaller);
  unsigned char ReceiveCallerKey();
  void RedrawStatusOnMark();
  void EraseTyped(LineInput::Call& call);
  void EraseLocalCellBeforeCursor();
  // True when the character ends the input.
  bool TypeCharacter(LineInput::Call& call, unsigned char ch);
  // False when the line cannot be wrapped because the list of wrapped
  // lines is full: the input then ends.
  bool WrapLastWord(LineInput::Call& call);
  void FinishInput(LineInput::Call& call);
  long long WholeSecondsSince(double monotonic) const;
  // Screen files (show_file.cpp): true when the end-of-file byte came.
  bool ShowScreenBytes(std::string_view bytes, bool& keysPending);
  void ShowScreenFile(SharedFile& file, const std::filesystem::path& path);
  // Supervision (supervision.cpp).
  void RecheckCarrier(long long idle);
  void EndProgram(std::string_view mode) override { DoorExit(mode); }

  DoorPlatform platform_;
  DropFileSession dropFile_{platform_.clock, platform_.environment, platform_.workDir};
  int16_t portStatus_ = 0;
  CallSupervisor supervisor_{platform_.clock};
  TimeAccounts accounts_{platform_.clock, dropFile_.user()};
  DoorOutput output_{dropFile_.user(), supervisor_, platform_.console};
  SysopConsole sysop_{output_.screen(), dropFile_, accounts_, platform_.clock};
  LineInput input_;
  ScreenFileCache screens_{platform_.fileClock};
};

}  // namespace soe
