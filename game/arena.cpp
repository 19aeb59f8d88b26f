// The arena: up to 30 fights a day against knights drawn from knights.dat.

#include <algorithm>

#include "game/activity_print.h"
#include "game/fight.h"
#include "game/game.h"
#include "platform/checked_math.h"
#include "platform/run_time_error.h"
#include "platform/shared_file.h"

namespace soe {

namespace {

constexpr const char* kKnightsFileName = "knights.dat";
constexpr size_t kKnightNameSize = 8;
constexpr int kKnightsDrawn = 20;

// Draws one knight's name. The file is only read, and shared, so any
// number of nodes draw at once. A file with fewer than 20 names draws
// among those it has; an empty or missing one is a run-time error for the
// game's error handler.
std::string DrawKnightName(Game& game) {
  SharedFile file =
      SharedFile::Open(ResolveCaseInsensitive(game.PathFor(kKnightsFileName)),
                       SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                       SharedFile::Create::kNo, game.door.shareRetries(), game.door.clock());
  const int64_t records = file.Size() / static_cast<int64_t>(kKnightNameSize);
  if (records < 1) throw RunTimeError(err::kInputPastEnd, 0, kKnightsFileName);
  const int n = FreshDraw(game, static_cast<int>(std::min<int64_t>(records, kKnightsDrawn)));
  const std::vector<uint8_t> bytes =
      file.ReadAt(static_cast<int64_t>(n - 1) * kKnightNameSize, kKnightNameSize);
  file.Close();
  return TrimTrailingBlanks(std::string(bytes.begin(), bytes.end()));
}

}  // namespace

NextStep Game::VisitArena() {
  for (;;) {
    ShowScreen("arena.ans");
    FightState fight;
    fight.fightKind = FightKind::kArenaFight;
    fight.opponentHealth = 100;
    fight.rewardExperience = door.random().Draw(2000);
    fight.rewardGold = door.random().Draw(3000);
    if (record.ArenaFights <= 0) {
      ShowLineAt(*this, At{8, 5}, "You have }exhausted} your welcome in the }Arena} today...");
      AnyKeyPause();
      return NextStep::kBackToMainMenu;
    }
    fight.opponentName = DrawKnightName(*this);
    fight.surpriseRoll = static_cast<int16_t>(FreshDraw(*this, 200));
    ShowLineAt(*this, At{5, 24}, "Your opponent is }" + fight.opponentName + "}");
    if (!AskYesNo("Do }battle} with }" + fight.opponentName + "}? (}Y}/}n})", At{7, 24},
                  kActivityPen, true))
      return NextStep::kBackToMainMenu;
    record.ArenaFights = CheckedSub<int16_t>(record.ArenaFights, 1);
    BlankRow(*this, At{7, 24}, 40);
    // A win has stored the record and paused; a forfeit goes on at once.
    RunFight(*this, record, fight);
  }
}

}  // namespace soe
