/*
 * Runs the menu one key at a time, showing what each key changed before it waits for the next.
 * RunMaintMenu holds the only state, the highlighted row and whether the highlight has left the
 * first item, and DrawMenu can rebuild the whole screen from those two. An arrow key repaints just
 * the two rows involved, while the editor and the who-is-playing screen are followed by a full
 * redraw.
 */
#include "maint/maint_menu.h"

#include <array>
#include <string>

#include "maint/console_keys.h"
#include "maint/daily_maintenance.h"
#include "maint/editor_screen.h"
#include "maint/game_reset.h"
#include "maint/maint_output.h"
#include "maint/screen_text.h"

namespace soe {

namespace {

constexpr int kFirstItemRow = 11;
constexpr int kLastItemRow = 14;
constexpr int kItemColumn = 26;
constexpr int kHintRow = 22;

// In the order of the rows and of kItemTexts, because a row minus kFirstItemRow picks both: row 13
// gives 13 - 11 = 2, kDailyMaintenance. A new item needs its place in both lists and a higher
// kLastItemRow.
enum class Item { kFuture, kResetGame, kDailyMaintenance, kQuit };

// The items' texts, 28 characters each. "Future" comes back one column
// further right once the highlight has left it.
constexpr std::array<const char*, 4> kItemTexts = {
    "          Future            ",
    "     Reset Current Game     ",
    "    Run Daily Maintenance   ",
    "         Quit Config        ",
};
constexpr const char* kFutureAfterLeaving = "           Future           ";

// CP437 box characters of the menu box.
constexpr char kVertical = '\xb3';     // │
constexpr char kTopLeft = '\xda';      // ┌
constexpr char kTopRight = '\xbf';     // ┐
constexpr char kBottomLeft = '\xc0';   // └
constexpr char kBottomRight = '\xd9';  // ┘
constexpr char kHorizontal = '\xc4';   // ─
constexpr char kTeeRight = '\xc3';     // ├
constexpr char kTeeLeft = '\xb4';      // ┤

std::string Run(char ch, int count) { return std::string(static_cast<size_t>(count), ch); }

class MenuScreen {
 public:
  explicit MenuScreen(MaintOutput& output) : output_(output) {}

  void Put(int row, int col, int fg, int bg, const std::string& text) {
    PutAt(output_, row, col, fg, bg, text);
  }

  // The soe:: is needed, since the plain name would find this method, which takes no arguments.
  void DrawTitlePanel() { soe::DrawTitlePanel(output_, "Sagas of Eld v2.1 - Sysop Maintenance"); }

  void DrawMenuBox() {
    Put(8, 25, kLightBlue, kBlue, kTopLeft + Run(kHorizontal, 28) + kTopRight);
    Put(9, 25, kLightBlue, kBlue, kVertical + Run(' ', 28) + kVertical);
    Put(10, 25, kLightBlue, kBlue, kTeeRight + Run(kHorizontal, 28) + kTeeLeft);
    for (int row = 11; row <= 15; ++row) {
      Put(row, 25, kLightBlue, kBlue, kVertical + Run(' ', 28) + kVertical);
    }
    Put(16, 25, kLightBlue, kBlue, kBottomLeft + Run(kHorizontal, 28) + kBottomRight);
    // The right and bottom edges are drawn a second time, in black over the light blue, to shade
    // the box. Column 54 is the left edge at 25 plus 28 inner cells plus one.
    Put(8, 54, kBlack, kBlue, std::string(1, kTopRight));
    Put(9, 54, kBlack, kBlue, std::string(1, kVertical));
    Put(10, 54, kBlack, kBlue, std::string(1, kTeeLeft));
    for (int row = 11; row <= 15; ++row) Put(row, 54, kBlack, kBlue, std::string(1, kVertical));
    // Starts at column 26 so that the bottom left corner keeps its light blue; the 28 cells end at
    // 53 and the corner falls on 54.
    Put(16, 26, kBlack, kBlue, Run(kHorizontal, 28) + kBottomRight);
    Put(9, 26, kLightCyan, kBlue, "SAGAS of ELD Maintenance");
  }

  // The items with `menuRow` highlighted; "Future" in its place of after
  // the highlight left it once `futureLeft`.
  void DrawItems(int menuRow, bool futureLeft) {
    for (int row = kFirstItemRow; row <= kLastItemRow; ++row) {
      if (row == kFirstItemRow && futureLeft) {
        Unhighlight(row);
      } else {
        Put(row, kItemColumn, kWhite, kBlue, kItemTexts[row - kFirstItemRow]);
      }
    }
    // Comes last because the loop has just painted this row as an ordinary item too.
    Highlight(menuRow);
  }

  // What the first item and the W key open.
  void DrawHint() {
    Put(kHintRow, 21, kLightGrey, kBlack, "Future: the player editor   W: who is playing");
  }

  // Takes the text from kItemTexts for every row, so "Future" moves back one column to the left
  // when the highlight returns to it.
  void Highlight(int row) {
    Put(row, kItemColumn, kLightCyan, kCyan, kItemTexts[row - kFirstItemRow]);
  }

  void Unhighlight(int row) {
    const bool future = row == kFirstItemRow;
    Put(row, kItemColumn, kWhite, kBlue,
        future ? kFutureAfterLeaving : kItemTexts[row - kFirstItemRow]);
  }

 private:
  MaintOutput& output_;
};

void DrawQuitScreen(MaintOutput& output) {
  BlankRow(output, kHintRow);  // the shell's prompt comes above it
  output.SetColour(7, 0);
  // Below the menu box, so that the shell's prompt comes under it.
  output.MoveTo(17, 1);
  output.LineBreak();
  output.LineBreak();
  output.LineBreak();
  output.Print("Thank you for keeping the Sagas of Eld in good order.");
  output.LineBreak();
}

// Wraps at both ends: 11 - 1 is 10, above the first item, and gives 14; 14 + 1 is 15 and gives 11.
int Moved(int row, int step) {
  row += step;
  if (row < kFirstItemRow) return kLastItemRow;
  if (row > kLastItemRow) return kFirstItemRow;
  return row;
}

void DrawMenu(MaintOutput& output, MenuScreen& menu, int menuRow, bool futureLeft) {
  // Set before the clear, which fills the screen with the current colours.
  output.SetColour(0, 0);
  output.ClearScreen();
  menu.DrawTitlePanel();
  menu.DrawMenuBox();
  menu.DrawItems(menuRow, futureLeft);
  menu.DrawHint();
  output.Show();
}

}  // namespace

void RunMaintMenu(const MaintContext& context, LocalScreen& screen, ConsoleTerminal& console) {
  ScreenOutput output(screen, console);
  MenuScreen menu(output);
  screen.SetCursorVisible(false);
  int menuRow = kFirstItemRow;
  bool futureLeft = false;
  DrawMenu(output, menu, menuRow, futureLeft);
  for (;;) {
    const int key = WaitForKey(console, context.clock);
    if (key == 0) return;  // the terminal went away
    if (key == key::kUp || key == key::kDown) {
      const int previousRow = menuRow;
      menuRow = Moved(menuRow, key == key::kUp ? -1 : 1);
      // Once true it stays true, so a redraw after the editor still shows "Future" in its later
      // column.
      futureLeft = futureLeft || previousRow == kFirstItemRow;
      menu.Unhighlight(previousRow);
      menu.Highlight(menuRow);
    } else if (key == 'W' || key == 'w') {
      ShowWhoIsPlaying(context, output, console);
      DrawMenu(output, menu, menuRow, futureLeft);
    } else if (key == key::kEnter) {
      switch (static_cast<Item>(menuRow - kFirstItemRow)) {
        case Item::kFuture:
          screen.SetCursorVisible(true);
          RunPlayerEditor(context, output, console);
          screen.SetCursorVisible(false);
          DrawMenu(output, menu, menuRow, futureLeft);
          break;
        case Item::kResetGame:
          // No redraw follows: the prompt uses rows 18 and 19, between the box and the hint, and
          // ResetGame blanks them itself. A refusal stays there to be read.
          ResetGame(context, output, console);
          break;
        case Item::kDailyMaintenance:
          RunDailyMaintenance(context, output, false);
          break;
        case Item::kQuit:
          DrawQuitScreen(output);
          screen.SetCursorVisible(true);
          // This return skips the Show at the end of the loop, so the quit screen has to be shown
          // here.
          output.Show();
          return;
      }
    }
    output.Show();
  }
}

}  // namespace soe
