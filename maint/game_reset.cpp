#include "maint/game_reset.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "game/records/change_journal.h"
#include "game/records/game_files.h"
#include "game/records/mailbox.h"
#include "game/records/player_record.h"
#include "maint/console_keys.h"
#include "platform/directory_entries.h"
#include "platform/run_time_error.h"

namespace soe {

namespace {

namespace fs = std::filesystem;

void RemoveIfPresent(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) ThrowErrno(ec.value(), path.string());
}

// Every file of MAIL, whatever its name; the directory itself stays.
void EmptyMailDirectory(const fs::path& gameDir) {
  const fs::path dir = gameDir / kMailDirName;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) ThrowErrno(fs::exists(dir, ec) ? ENOTDIR : ENOENT, dir.string());
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) files.push_back(it->path());
  }
  if (ec) ThrowErrno(ec.value(), dir.string());
  for (const fs::path& file : files) RemoveIfPresent(file);
}

// Mail first: a reset stopped half-way never leaves old mailboxes for the
// new game's player 1.
void DeleteGameFiles(const fs::path& gameDir) {
  // A change pending in the journal belongs to the old game: replayed into
  // the new one it would bring old records and notes back.
  // Each step is synced before the next, so that a power loss cannot
  // bring back an older one after a later one.
  RemoveIfPresent(gameDir / kJournalFileName);
  RemoveIfPresent(gameDir / kPlayerFileCopyName);
  SyncDirectory(gameDir);
  EmptyMailDirectory(gameDir);
  SyncDirectory(gameDir / kMailDirName);
  RemoveIfPresent(gameDir / kPlayerFileName);
  RemoveIfPresent(gameDir / kCounterFileName);
  SyncDirectory(gameDir);
}

void ShowPrompt(MaintOutput& output) {
  output.SetColour(12, 0);
  output.MoveTo(18, 24);
  output.Print("WARNING!  ALL DATA WILL BE LOST!");
  output.MoveTo(19, 23);
  output.SetColour(15, 0);
  output.Print("Reset & Delete current game? (");
  output.SetColour(14, 0);
  output.Print("Y");
  output.SetColour(15, 0);
  output.Print("/");
  output.SetColour(14, 0);
  output.Print("N");
  output.SetColour(15, 0);
  output.Print(")");
  output.Show();
}

// Y or N in either case; every other key is ignored. A console that goes
// away answers no.
bool AskConfirmation(ConsoleTerminal& console, Clock& clock) {
  for (;;) {
    const int key = WaitForKey(console, clock);
    if (key == 'Y' || key == 'y') return true;
    if (key == 'N' || key == 'n' || key == 0) return false;
  }
}

void ShowRefusal(MaintOutput& output) {
  output.SetColour(12, 0);
  output.MoveTo(18, 24);
  output.Print("Refused: a player is in the game");
  output.SetColour(15, 0);
  output.Show();
}

void BlankMessageRows(MaintOutput& output) {
  for (int row : {18, 19}) {
    output.MoveTo(row, 1);
    output.Print(std::string(68, ' '));
  }
}

}  // namespace

bool AnyPlayerInTheGame(const fs::path& gameDir) {
  std::error_code ec;
  for (fs::directory_iterator it(gameDir / kPresenceDirName, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file(ec) && PresenceLock::IsHeldByAnyone(it->path())) return true;
  }
  return false;
}

void ResetGame(const MaintContext& context, MaintOutput& output, ConsoleTerminal& console) {
  // A node in the game would write its player into the new, empty file.
  if (AnyPlayerInTheGame(context.gameDir)) {
    ShowRefusal(output);
    return;
  }
  ShowPrompt(output);
  const bool confirmed = AskConfirmation(console, context.clock);
  output.Print(confirmed ? "Yes" : "No");
  output.Show();
  const bool refused = confirmed && AnyPlayerInTheGame(context.gameDir);
  if (confirmed && !refused) DeleteGameFiles(context.gameDir);
  context.clock.Sleep(kMaintPauseSeconds);
  output.SetColour(15, 0);
  BlankMessageRows(output);
  output.Show();
  if (refused) ShowRefusal(output);
}

}  // namespace soe
