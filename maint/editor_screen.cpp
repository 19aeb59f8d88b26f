/*
 * Runs the full-screen player list, the screen of a single record and the list of who is playing.
 * ListScreen reads the players, hands a copy of the chosen one to a RecordScreen on Enter, and
 * reads the file again when that screen returns. Both wait in WaitForKey, where 0 leaves just as
 * Esc does, and call Show() on the shared output before their main loops wait again. Their steps
 * on the player file go through Attempt, which turns a file error into a message so that the loop
 * goes on.
 */
#include "maint/editor_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>

#include "maint/console_keys.h"
#include "maint/player_editor.h"
#include "maint/screen_text.h"
#include "maint/who_is_playing.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

constexpr int kListTop = 6;
constexpr int kListRows = 15;  // rows 6 to 20
// Rows 8 to 18 are free for the fields, eleven at most; a twelfth would fall on row 19, where the
// weapon line is drawn.
constexpr int kFieldTop = 8;   // the editable fields, one a row
constexpr int kLabelColumn = 10, kValueColumn = 32, kLimitsColumn = 46;
// The most characters typed for a value. It is drawn with a blank on either side, 13 columns from
// 32 to 44, which stays clear of the limits at 46.
constexpr size_t kValueWidth = 11;
constexpr int kMessageRow = 22;
constexpr int kKeysRow = 24;

constexpr const char* kPanelInfo = "Sagas of Eld v2.1 - Player Editor";
// The columns follow the widths in ListLine; change both together.
constexpr const char* kListHeader =
    "  No.  Alias               Level  Experience        Gold  Health  Dead";

// Sets the exact width: short text is filled with blanks and longer text is cut.
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string ListLine(const PlayerEntry& p) {
  const PlayerRecord& r = p.record;
  char numbers[64];
  // These widths put each number's last digit under the end of its heading: the level takes 7
  // columns right after the 18 of the alias.
  std::snprintf(numbers, sizeof numbers, "%7d%12d%12d%8d  ", r.Level, r.Experience, r.Gold,
                r.Health);
  char number[8];
  std::snprintf(number, sizeof number, "%5d", r.PlayerNumber);
  // Filled out to kScreenCols so that the background of the chosen row runs on past its text.
  return Padded(std::string(number) + "  " + Padded(Drawable(r.Alias), 18) + numbers +
                    Drawable({&r.Dead, 1}) + (p.inGame ? "  in the game" : ""),
                kScreenCols);
}

// The row is blanked first, or a shorter message would leave the end of the last one. From column
// 3 the text may take kScreenCols - 3 characters. It is seen once the caller gets to Show().
void ShowMessage(MaintOutput& output, int colour, const std::string& text) {
  BlankRow(output, kMessageRow);
  PutAt(output, kMessageRow, 3, colour, kBlack, text.substr(0, kScreenCols - 3));
}

// A file error of one step (player.dat held by a node past every retry, a
// failing disk) is shown on the message row and the editor goes on; what a
// commit that failed half-way left in the journal is completed by whoever
// takes the file's lock next.
template <typename Step>
auto Attempt(MaintOutput& output, Step&& step, std::string* failure = nullptr)
    -> std::optional<decltype(step())> {
  // On success the step's value comes back and *failure is left as it was, so clearing it is up to
  // the caller. Only the two exception types below are caught; others go on up.
  std::string why;
  try {
    return step();
  } catch (const RunTimeError& e) {
    why = std::string("Not done: ") + e.what();
  } catch (const std::filesystem::filesystem_error& e) {
    why = "Not done: " + e.path1().string() + ": " + e.code().message();
  }
  ShowMessage(output, kLightRed, why);
  if (failure) *failure = why;
  return std::nullopt;
}

// Clears the whole screen, message row included, so a message that should stay must be put up
// after this.
void DrawFrame(MaintOutput& output, const char* keys) {
  output.SetColour(kBlack, kBlack);
  output.ClearScreen();
  DrawTitlePanel(output, kPanelInfo);
  PutAt(output, kKeysRow, 3, kLightGrey, kBlack, keys);
}

// One player's record, its fields changed one at a time.
class RecordScreen {
 public:
  RecordScreen(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console,
               PlayerEntry entry)
      : context_(context), output_(output), console_(console), entry_(std::move(entry)) {}

  // Returns a line for the list screen when the player was retired; empty
  // when the sysop went back with Esc.
  std::string Run() {
    Draw();
    for (;;) {
      const int key = WaitForKey(console_, context_.clock);
      if (key == 0 || key == key::kEscape) return {};
      if (key == key::kUp || key == key::kDown) {
        const int count = static_cast<int>(EditableFields().size());
        const int previous = selected_;
        // Wraps at both ends: with 10 fields, Up from 0 gives (0 + 9) % 10 = 9 and Down from 9
        // gives 0. Adding count - 1 keeps the sum from going negative.
        selected_ = (selected_ + (key == key::kUp ? count - 1 : 1)) % count;
        // DrawField lights the row that equals selected_, so selected_ must be set before the old
        // and the new row are drawn.
        DrawField(previous);
        DrawField(selected_);
      } else if (key == key::kEnter) {
        ChangeSelected();
      } else if (key == 'R' || key == 'r') {
        // An empty answer means the player was not retired and the screen stays, with the reason
        // on the message row.
        if (std::string retired = AskRetire(); !retired.empty()) return retired;
      }
      output_.Show();
    }
  }

 private:
  void Draw() {
    DrawFrame(output_, "Up/Down choose   Enter change   R retire   Esc back to the list");
    const PlayerRecord& r = entry_.record;
    PutAt(output_, 5, 3, kYellow, kBlack, Drawable(r.Alias));
    // Starts right behind the alias, counted in bytes: an alias of 5 bytes puts it at column 8.
    PutAt(output_, 5, 3 + static_cast<int>(r.Alias.size()), kWhite, kBlack,
          ", player " + std::to_string(r.PlayerNumber) + ", user name " + Drawable(r.UserName));
    // A notice only: the keys work all the same, and the refusal comes from the status that
    // ChangePlayer or RetirePlayer returns.
    if (entry_.inGame)
      PutAt(output_, 6, 3, kLightRed, kBlack,
            "In the game now: changes are refused until it ends.");
    for (int i = 0; i < static_cast<int>(EditableFields().size()); ++i) DrawField(i);
    PutAt(output_, 19, kLabelColumn + 1, kLightGrey, kBlack,
          "Weapon " + Drawable(r.Weapon) + " (grade " + std::to_string(r.WeaponGrade) +
              "), armor " + Drawable(r.Armor) + " (grade " + std::to_string(r.ArmorGrade) + ")");
    PutAt(output_, 20, kLabelColumn + 1, kLightGrey, kBlack,
          "Last played " + Drawable(r.LastPlayed) + ", days absent " +
              std::to_string(r.DaysAbsent) + ", online flag " + Drawable({&r.Online, 1}) +
              ", gear bonus " + std::to_string(r.GearBonus));
    output_.Show();
  }

  void DrawField(int index) {
    const EditableField& field = EditableFields()[static_cast<size_t>(index)];
    const int row = kFieldTop + index;
    const bool lit = index == selected_;
    const int fg = lit ? kLightCyan : kWhite, bg = lit ? kCyan : kBlue;
    // 22 columns from 10 end at 31, so label and value make one unbroken bar.
    PutAt(output_, row, kLabelColumn, fg, bg, Padded(" " + std::string(field.label), 22));
    PutAt(output_, row, kValueColumn, fg, bg,
          Padded(" " + Drawable(FieldValueText(field, entry_.record)), kValueWidth + 2));
    PutAt(output_, row, kLimitsColumn, kLightGrey, kBlack, FieldLimitsText(field));
  }

  // Made anew from entry_ for each step, so it follows the record read back after a change.
  PlayerKey Key() const { return {entry_.record.Alias, entry_.record.PlayerNumber}; }

  void ChangeSelected() {
    const EditableField& field = EditableFields()[static_cast<size_t>(selected_)];
    const int row = kFieldTop + selected_;
    BlankRow(output_, kMessageRow);
    const std::optional<std::string> typed =
        ReadTypedLine(output_, console_, context_.clock, row, kValueColumn + 1, kValueWidth);
    // Typing went over the value's cell, so the stored value is drawn again before any of the ways
    // out below.
    DrawField(selected_);
    // No line or an empty one changes nothing and says nothing.
    if (!typed || typed->empty()) return;
    const auto value = ParseFieldValue(field, *typed);
    // A value that does not parse or fit is turned down here, before the player file is touched.
    if (const auto* why = std::get_if<std::string>(&value)) {
      ShowMessage(output_, kLightRed,
                  std::string(field.label) + " " + *why + "; nothing was changed");
      return;
    }
    const FieldChange change{&field, std::get<int32_t>(value)};
    const auto attempt =
        Attempt(output_, [&] { return ChangePlayer(context_, Key(), std::span(&change, 1)); });
    // The empty result is tested first, since it must not be dereferenced; Attempt has then
    // already shown why. Refused shows its own message.
    if (!attempt || Refused(*attempt)) return;
    const EditResult& result = *attempt;
    // The record as the file holds it now, a node's changes since included.
    entry_.record = result.after;
    // Every field is drawn, not only the chosen one, because the record read back may differ in
    // others too.
    for (int i = 0; i < static_cast<int>(EditableFields().size()); ++i) DrawField(i);
    ShowMessage(output_, kLightCyan,
                std::string(field.label) + " changed from " + FieldValueText(field, result.before) +
                    " to " + FieldValueText(field, result.after) + ".");
  }

  // Says why a change was refused; false when it was made.
  bool Refused(const EditResult& result) {
    // Named from this screen's own copy, so there is a name to show even when the file no longer
    // has the player.
    const std::string alias = Drawable(entry_.record.Alias);
    if (result.status == EditStatus::kInGame) {
      entry_.inGame = true;
      ShowMessage(output_, kLightRed, alias + " is in the game now; nothing was changed");
      return true;
    }
    if (result.status == EditStatus::kNotFound) {
      ShowMessage(output_, kLightRed, alias + " is no longer in player.dat; nothing was changed");
      return true;
    }
    return false;
  }

  // Returns the line for the list screen once the player is retired. Otherwise it returns an empty
  // string and leaves a message on this screen.
  std::string AskRetire() {
    const std::string alias = Drawable(entry_.record.Alias);
    ShowMessage(output_, kYellow, "Retire " + alias + "? The mailbox is deleted too. (Y/N)");
    output_.Show();
    for (;;) {
      const int key = WaitForKey(console_, context_.clock);
      // Esc and a lost console count as No; other keys except Y are passed over and the question
      // stands.
      if (key == 'N' || key == 'n' || key == key::kEscape || key == 0) break;
      if (key != 'Y' && key != 'y') continue;
      const auto result = Attempt(output_, [&] { return RetirePlayer(context_, Key()); });
      // Leaves at once, so that "was not retired" does not overwrite the reason already on the
      // message row.
      if (!result || Refused(*result)) return {};
      return alias + (result->keptAsDeleted ? " retired; the record stays as DELETED while "
                                              "someone is online."
                                            : " retired.");
    }
    ShowMessage(output_, kLightGrey, alias + " was not retired.");
    return {};
  }

  const MaintContext& context_;
  MaintOutput& output_;
  ConsoleTerminal& console_;
  PlayerEntry entry_;
  int selected_ = 0;
};

// The list of players, moved through with the arrows and searched with F.
class ListScreen {
 public:
  ListScreen(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console)
      : context_(context), output_(output), console_(console) {}

  void Run() {
    Reload();
    Draw();
    for (;;) {
      const int key = WaitForKey(console_, context_.clock);
      if (key == 0 || key == key::kEscape) return;
      if (key == key::kUp) Move(-1);
      if (key == key::kDown) Move(1);
      if (key == key::kLeft) Move(-kListRows);
      if (key == key::kRight) Move(kListRows);
      if (key == 'F' || key == 'f') Find();
      // Open() indexes players_ with selected_, which is 0 even for an empty list, so an empty
      // list must not get there.
      if (key == key::kEnter && !players_.empty()) Open();
      output_.Show();
    }
  }

 private:
  void Reload() {
    std::optional<std::vector<PlayerEntry>> loaded = Attempt(
        output_, [&] { return ListPlayers(context_, find_); }, &loadFailure_);
    // Attempt writes loadFailure_ only when it fails; without this an old error would come back
    // with the next Draw().
    if (loaded) loadFailure_.clear();
    // After a failed read the list is emptied rather than left showing old records.
    players_ = loaded ? std::move(*loaded) : std::vector<PlayerEntry>{};
    // The list may have become shorter: with the last of 10 players chosen and one gone, 9 becomes
    // 8. An empty list gives 0.
    selected_ = std::clamp(selected_, 0, std::max(0, static_cast<int>(players_.size()) - 1));
  }

  void Draw() {
    DrawFrame(output_,
              "Up/Down choose, Left/Right by pages   Enter edit   F find   Esc back to the menu");
    // DrawFrame has just wiped the message row, so a failure met by Reload() is put up again from
    // the kept text.
    if (!loadFailure_.empty()) ShowMessage(output_, kLightRed, loadFailure_);
    PutAt(output_, 5, 1, kYellow, kBlack, kListHeader);
    DrawRows();
    output_.Show();
  }

  void DrawRows() {
    // Scrolls just far enough to keep the chosen row in view: with 20 chosen and top_ 0 the lower
    // bound is 20 - 15 + 1 = 6, so 6 to 20 are shown; going back to 3 pulls top_ down to 3.
    top_ = std::clamp(top_, std::max(0, selected_ - kListRows + 1), selected_);
    for (int i = 0; i < kListRows; ++i) {
      const int row = kListTop + i;
      const int index = top_ + i;
      // Blanked even when no player falls on it, so that a shorter list leaves no old lines below.
      BlankRow(output_, row);
      if (index >= static_cast<int>(players_.size())) continue;
      const PlayerEntry& p = players_[static_cast<size_t>(index)];
      const bool lit = index == selected_;
      // The chosen row's colours win over the red of a player in the game.
      PutAt(output_, row, 1, lit ? kLightCyan : (p.inGame ? kLightRed : kWhite),
            lit ? kCyan : kBlack, ListLine(p));
    }
    if (players_.empty())
      PutAt(output_, kListTop, 3, kLightGrey, kBlack,
            find_.empty() ? "No players." : "No player matches \"" + Drawable(find_) + "\".");
    BlankRow(output_, kMessageRow - 1);
    if (!find_.empty())
      PutAt(output_, kMessageRow - 1, 3, kLightCyan, kBlack, "Find: " + Drawable(find_));
  }

  void Move(int step) {
    // With no players the upper bound below would be -1, under the lower one, which std::clamp
    // does not allow.
    if (players_.empty()) return;
    selected_ = std::clamp(selected_ + step, 0, static_cast<int>(players_.size()) - 1);
    DrawRows();
  }

  void Find() {
    ShowMessage(output_, kWhite, "Find:");
    const std::optional<std::string> typed =
        ReadTypedLine(output_, console_, context_.clock, kMessageRow, 9, 18);
    // Blanked before Reload(), which may put a failure on this same row.
    BlankRow(output_, kMessageRow);
    // Without a line the earlier search stays; an empty line replaces it with no search text.
    if (!typed) return;
    find_ = *typed;
    selected_ = 0;
    Reload();
    DrawRows();
  }

  void Open() {
    RecordScreen record(context_, output_, console_, players_[static_cast<size_t>(selected_)]);
    const std::string retired = record.Run();
    // The order matters: Reload() picks up what the record screen changed, Draw() wipes the screen
    // and paints the new list, and only then can the message go up without being cleared.
    Reload();
    Draw();
    if (!retired.empty()) ShowMessage(output_, kLightCyan, retired);
  }

  const MaintContext& context_;
  MaintOutput& output_;
  ConsoleTerminal& console_;
  std::vector<PlayerEntry> players_;
  std::string loadFailure_;  // why the list could not be read, if it could not
  // Kept while a record is open, so the reload afterwards applies the same search.
  std::string find_;
  int selected_ = 0;
  // Index of the player on the first list row; DrawRows() fits it to selected_, so nothing else
  // needs to set it.
  int top_ = 0;
};

}  // namespace

void RunPlayerEditor(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console) {
  ListScreen(context, output, console).Run();
}

void ShowWhoIsPlaying(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console) {
  output.SetColour(kBlack, kBlack);
  output.ClearScreen();
  DrawTitlePanel(output, "Sagas of Eld v2.1 - Who Is Playing");
  const std::vector<PlayingNow> playing = WhoIsPlaying(context);
  if (playing.empty()) {
    PutAt(output, 5, 3, kWhite, kBlack, "Nobody is in the game.");
  } else {
    PutAt(output, 5, 3, kYellow, kBlack, "Node  Player");
  }
  int row = 6;
  for (const PlayingNow& p : playing) {
    // Rows 6 to 21 hold 16 players; a seventeenth brings the closing line on row 22 instead, just
    // above the hint on row 23.
    if (row > 21) {
      PutAt(output, row, 3, kLightGrey, kBlack, "... and more: soemaint /W lists them all.");
      break;
    }
    char node[8];
    std::snprintf(node, sizeof node, "%4s", p.node ? std::to_string(*p.node).c_str() : "?");
    PutAt(output, row++, 3, kWhite, kBlack,
          std::string(node) + "  " + (p.alias ? Drawable(*p.alias) : "(not in player.dat)") +
              " (player " + std::to_string(p.playerNumber) + ")");
  }
  if (!playing.empty())
    PutAt(output, kKeysRow - 1, 3, kLightGrey, kBlack,
          "\"soewatch <node>\" at a shell shows that node's console.");
  PutAt(output, kKeysRow, 3, kLightGrey, kBlack, "Any key goes back to the menu.");
  // Must come before the wait, so that the finished screen is up while a key is awaited.
  output.Show();
  WaitForKey(console, context.clock);
}

}  // namespace soe
