// The spine of the game: start-up, the main loop driven by the step each
// activity leads to, the main menu and the quit path.

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "game/records/leftover_files.h"
#include "game/umn_counter.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "platform/sibling_temp_files.h"

namespace soe {
namespace {

constexpr int kMenuKeyRow = 18, kMenuKeyColumn = 48;
constexpr size_t kBbsNameField = 40;
constexpr const char* kScreenDirName = "ANSI";
constexpr const char* kKnightsName = "knights.dat";

// Spaces that centre the BBS name in its 40 columns; a half goes to the
// even neighbour.
std::string CentredBbsName(std::string_view bbsName) {
  const std::string name = TrimTrailingBlanks(bbsName);
  if (name.size() >= kBbsNameField) return name;
  const auto spaces =
      static_cast<size_t>(std::nearbyint(static_cast<double>(kBbsNameField - name.size()) / 2.0));
  return std::string(spaces, ' ') + name;
}

// The counter a missing "umn.dat" starts with: one more than any number
// in the player file, so no new player takes an existing mailbox. A file
// that already holds the highest number gets no counter: known callers
// play on, and creating a character is then the run-time error.
std::optional<int16_t> NextFreePlayerNumber(Game& game) {
  int highest = 0;
  PlayerFile file = game.LookUpPlayerFile();
  file.Scan([&](int, std::span<const uint8_t> bytes) {
    highest = std::max(highest, static_cast<int>(PlayerRecordView(bytes).PlayerNumber()));
    return true;
  });
  file.Close();
  if (highest >= INT16_MAX) return std::nullopt;
  return static_cast<int16_t>(highest + 1);
}

// The opening screen with the BBS's name, shown for three seconds; keys
// typed meanwhile are dropped.
void ShowOpening(Game& game) {
  game.ShowScreen("open.ans");
  // White on blue, the name as the sysop wrote it: no colour codes.
  game.Print(CentredBbsName(game.door.nodeConfig().bbsName), At{22, 39}, Pen{15, 1},
             Style{.colourCodes = false});
  game.door.Delay(3);
  game.door.FlushInput();
}

// Hidden copies of a replace that a killed node never renamed: in the game
// directory, MAIL and this node's own directory (its drop file's).
void RemoveLeftoversOfKilledNodes(Game& game) {
  RemoveLeftoverTempFiles(game.gameDir);
  const std::filesystem::path dropFile = game.door.nodeConfig().dropFileOpenPath;
  if (!dropFile.empty() && dropFile.has_parent_path())
    RemoveAbandonedSiblingTemps(dropFile.parent_path());
}

// A local run started outside a game directory would fail only at the
// first screen or the arena; it ends at once, saying where it looked and
// what is missing.
void EndUnlessGameDirectory(Game& game) {
  std::vector<std::string> missing;
  if (!std::filesystem::is_directory(ResolveCaseInsensitive(game.PathFor(kScreenDirName))))
    missing.push_back("ANSI/");
  if (!std::filesystem::is_regular_file(ResolveCaseInsensitive(game.PathFor(kKnightsName))))
    missing.push_back("knights.dat");
  if (missing.empty()) return;
  std::error_code error;
  std::filesystem::path dir =
      std::filesystem::weakly_canonical(std::filesystem::absolute(game.gameDir, error), error);
  if (error) dir = game.gameDir;
  const std::string line = dir.string() + " is not a game directory: " + missing[0] +
                           (missing.size() > 1 ? " and " + missing[1] + " are" : " is") +
                           " missing.";
  game.door.ClearScreen();
  game.door.Print(line, At{}, Pen{12}, Style{.colourCodes = false, .lineEnd = true});
  game.door.LocalLineEnd();
  game.door.Diagnostics() << "soe: " << line << '\n';
  throw ProgramExit{1};
}

void CreateCounterAtStartUp(Game& game) {
  if (std::filesystem::exists(game.PathFor(kCounterFileName))) return;
  if (const auto next = NextFreePlayerNumber(game)) CreateCounterIfMissing(game.gameDir, *next);
}

}  // namespace

Game::Game(Door& session, std::filesystem::path dir, FileClock fileClock)
    : door(session), gameDir(std::move(dir)), fileClock_(fileClock) {}

void Game::Run(const std::vector<std::string>& args) {
  door.DoorStartup(args, {.name = "Sagas", .version = " v2.1", .keyboardTimeout = 240});
  if (door.RunsLocally()) EndUnlessGameDirectory(*this);
  door.LeaveCallEndToDoor();
  try {
    door.ClearScreen();
    door.DetectGraphics();
    door.ForceAnsiColour();
    door.SetShareRetry(50, 2);

    ShowOpening(*this);
    RemoveLeftoversOfKilledNodes(*this);
    CreateCounterAtStartUp(*this);

    NextStep step = LogIn();
    for (;;) {
      switch (step) {
        case NextStep::kLogInAgain:
          step = LogIn();
          break;
        case NextStep::kBackToMainMenu:
          step = BackToMainMenu();
          break;
        case NextStep::kMainMenu:
          step = MainMenu();
          break;
      }
    }
  } catch (const RunTimeError& e) {
    GameError(e.number());
  } catch (const std::filesystem::filesystem_error& e) {
    // A directory operation (a mailbox removed, a name looked up) failed.
    GameError(ErrorNumberForErrno(e.code().value()));
  }
}

NextStep Game::BackToMainMenu() {
  if (record.IsDeadToday()) {
    ShowScreen("dead.ans");
    AnyKeyPause();
    QuitGame();
  }
  ReadIncomingMail();
  return NextStep::kMainMenu;
}

NextStep Game::MainMenu() {
  ShowScreen("main.ans");
  SaveCurrentPlayer();
  for (;;) {
    const std::string key = AsciiUpper(AskKey(At{kMenuKeyRow, kMenuKeyColumn}));
    if (key == "L") return ShowRankings();
    if (key == "B") return RunBattle();
    if (key == "Y") return ShowStatistics();
    if (key == "I") return VisitArena();
    if (key == "T") return VisitTavern();
    if (key == "V") return VisitMaster();
    if (key == "A") return VisitArmorShop();
    if (key == "W") return VisitWeaponShop();
    if (key == "S") return SendMessage();
    if (key == "Q") QuitGame();
  }
}

void Game::QuitGame() {
  if (CurrentRecord != 0) {
    PlayerFile file = OpenPlayerFileForCaller();
    record.Online = 'N';
    file.Write(CurrentRecord, record);
    file.Close();
  }
  presence_.Release();
  presenceNumber_ = 0;
  // A time-out, the end of the caller's time or the sysop's F8 has put its
  // line on the screen: the farewell follows it there.
  const CallEnd end = door.callEnd();
  if (end == CallEnd::kOngoing || end == CallEnd::kCallerGone) door.ClearScreen();
  door.DoorExit("Y");
}

}  // namespace soe
