// What it costs the caller that a change is on the disk before the game
// goes on: the main menu's save (an ordinary record and one across two
// pages, which goes through the journal), the end of a knight battle (both
// records and the loser's note, as one change) and a message sent. Each is
// the fastest of several runs over a 1000-player file; the goal is that
// each stays within a few milliseconds.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/real_game.h"
#include "bench/report_line.h"
#include "bench/timing.h"
#include "game/battle_updates.h"
#include "game/game.h"
#include "platform/shared_file.h"
#include "platform/system_clock.h"

namespace {

constexpr int kPlayers = 1000;
constexpr double kGoalSeconds = 0.005;

soe::PlayerRecord PlayerOf(int n) {
  soe::PlayerRecord p = soe::PlayerRecord::NewCharacter(
      "USER " + std::to_string(n), "Knight " + std::to_string(n), static_cast<int16_t>(n));
  p.LastPlayed = "01-01-2000";
  p.Online = 'N';
  return p;
}

void Report(const char* id, const char* what, double seconds) {
  std::printf("%-44s %9.3f ms\n", what, seconds * 1e3);
  soe::bench::PrintFigure({id, what, seconds * 1e3, "ms", "the 5 ms goal", seconds / kGoalSeconds,
                           "below 5 ms", seconds < kGoalSeconds});
}

}  // namespace

int main() {
  const std::filesystem::path dir = soe::bench::MakeScratchDir();
  std::filesystem::create_directories(dir / "MAIL");
  std::vector<uint8_t> file;
  for (int n = 1; n <= kPlayers; ++n) {
    const auto bytes = PlayerOf(n).Encode();
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  soe::ReplaceFileContents(dir / soe::kPlayerFileName, file);

  soe::bench::RealGame real(dir);
  soe::Game& game = real.game;

  // Player n is the caller, as the log-in's lookup finds it.
  const auto playAs = [&game](int n) {
    if (!game.FindPlayer("USER " + std::to_string(n))) std::abort();
  };
  // Each save carries a change (a save that changes nothing writes nothing):
  // before each, the file's copy of the caller's record is made to differ.
  int32_t gold = 1000;
  const auto save = [&game] { game.SaveCurrentPlayer(); };
  const auto changeElsewhere = [&game, &gold] {
    soe::PlayerRecord other = game.currentPlayer();
    other.Gold = ++gold;
    soe::PlayerFile file = game.OpenPlayerFile();
    file.Write(game.currentRecordNumber(), other);
    file.Close();
  };
  playAs(500);
  Report("save_menu_record", "Main menu save of an ordinary record",
         soe::bench::Fastest(save, changeElsewhere));
  playAs(32);
  Report("save_menu_straddling", "Main menu save of a record across two pages",
         soe::bench::Fastest(save, changeElsewhere));

  // Player 100 kills player 700, who is alive again before every run.
  soe::FightState fight;
  const auto battleSetup = [&] {
    soe::PlayerFile file = game.OpenPlayerFile();
    file.Write(700, PlayerOf(700));
    file.Write(100, PlayerOf(100));
    file.Close();
    playAs(100);
    fight.opponentRecordNumber = 700;
    fight.opponentPlayerNumber = 700;
    fight.opponentUserName = "USER 700";
  };
  Report("battle_end", "End of a knight battle (two records, one note)",
         soe::bench::Fastest([&] { soe::VictimUpdate(game, fight); }, battleSetup));

  Report(
      "message_send", "A message appended to a mailbox", soe::bench::Fastest([&] {
        game.AppendMail(300, {"Knight 100", "100", "    ", "    ", "    ", "Hello", "   ", "   "});
      }));
  std::filesystem::remove_all(dir);
  return 0;
}
