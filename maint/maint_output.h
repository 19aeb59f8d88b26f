#pragma once
// Where the maintenance program's lines go: the local screen drawn on the
// console, or plain text when standard output is no terminal (cron), with
// no colour and no cursor sequences.

#include <ostream>
#include <string_view>

#include "platform/console.h"
#include "platform/local_screen.h"

namespace soe {

class MaintOutput {
 public:
  virtual ~MaintOutput() = default;
  virtual void ClearScreen() = 0;
  virtual void SetColour(int fg, int bg) = 0;
  // Rows and columns from 1.
  virtual void MoveTo(int row, int col) = 0;
  // CP437 text without control characters, at the cursor.
  virtual void Print(std::string_view text) = 0;
  virtual void LineBreak() = 0;
  // Makes what was printed visible.
  virtual void Show() = 0;
};

// The local screen, drawn on the console at every Show.
class ScreenOutput : public MaintOutput {
 public:
  ScreenOutput(LocalScreen& screen, ConsoleTerminal& console)
      : screen_(screen), console_(console) {}
  void ClearScreen() override;
  void SetColour(int fg, int bg) override;
  void MoveTo(int row, int col) override { screen_.SetCursor(row, col); }
  void Print(std::string_view text) override { screen_.Write(text); }
  void LineBreak() override { screen_.Write("\r\n"); }
  void Show() override { console_.Present(screen_); }

 private:
  LocalScreen& screen_;
  ConsoleTerminal& console_;
};

// Lines of plain text; colours and positions are dropped.
class PlainTextOutput : public MaintOutput {
 public:
  explicit PlainTextOutput(std::ostream& out) : out_(out) {}
  void ClearScreen() override {}
  void SetColour(int, int) override {}
  void MoveTo(int, int) override {}
  void Print(std::string_view text) override { out_ << text; }
  void LineBreak() override { out_ << '\n'; }
  void Show() override { out_.flush(); }

 private:
  std::ostream& out_;
};

}  // namespace soe
