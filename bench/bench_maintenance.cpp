// The unattended maintenance pass over a full 32767-record "player.dat"
// against copying that file once (read whole, written beside, synced and
// renamed, as durable as the pass's own replacement): a night that
// compacts the file, and one with somebody in the game, whose records stay
// where they are. The goal is a ratio of 1.5 or less.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/report_line.h"
#include "bench/timing.h"
#include "game/records/player_record.h"
#include "maint/daily_maintenance.h"
#include "platform/shared_file.h"
#include "platform/system_clock.h"

namespace {

constexpr int kRecords = soe::bench::kFullFileRecords;
using soe::bench::Fastest;
using soe::bench::MakeScratchDir;

// Players of every kind: most active, every 50th away 13 days (retired
// tonight), every 7th dead; nobody online, so the file is compacted, unless
// `oneOnline` puts the first player in the game.
std::vector<uint8_t> FullPlayerFile(bool oneOnline) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(kRecords) * soe::kPlayerRecordSize);
  for (int n = 1; n <= kRecords; ++n) {
    soe::PlayerRecord p = soe::PlayerRecord::NewCharacter(
        "USER " + std::to_string(n), "Knight " + std::to_string(n), static_cast<int16_t>(n));
    p.Online = oneOnline && n == 1 ? 'Y' : 'N';
    p.DaysAbsent = static_cast<int16_t>(n % 50 == 0 ? 13 : n % 10);
    if (n % 7 == 0) {
      p.Dead = 'Y';
      p.Health = 0;
    }
    const auto encoded = p.Encode();
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

}  // namespace

int main() {
  const std::filesystem::path dir = MakeScratchDir();
  std::filesystem::create_directory(dir / "MAIL");
  const auto playerPath = dir / soe::kPlayerFileName;
  soe::SystemClock clock;
  const soe::MaintContext context{dir, clock};
  const auto measure = [&](bool oneOnline, const char* id, const char* figure) {
    const std::vector<uint8_t> file = FullPlayerFile(oneOnline);
    const auto freshFile = [&] { soe::ReplaceFileContents(playerPath, file); };
    const double pass = Fastest([&] { soe::RunMaintenancePass(context); }, freshFile);
    const double copy =
        Fastest([&] { soe::ReplaceFileContents(dir / "copy.dat", soe::ReadWholeFile(playerPath)); },
                freshFile);
    std::printf("%s / durable file copy: %.2fx (goal 1.5x)\n", figure, pass / copy);
    char baseline[64];
    std::snprintf(baseline, sizeof baseline, "a durable copy of the file: %.3f ms", copy * 1e3);
    soe::bench::PrintFigure(
        {id, figure, pass * 1e3, "ms", baseline, pass / copy, "1.5x or less", pass / copy <= 1.5});
  };
  measure(false, "maintenance_pass", "Maintenance pass over 32767 records");
  measure(true, "maintenance_pass_in_place",
          "Maintenance pass over 32767 records, one player online");
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return 0;
}
