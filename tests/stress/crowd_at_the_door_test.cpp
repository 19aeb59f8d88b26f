// Many callers logging in at the same moment: every one of them must reach
// the main menu, none turned away because another node held the player
// file too long.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "tests/stress/node_fixture.h"

namespace soe::stress {
namespace {

constexpr int kFullFile = 32767;  // record numbers are 16-bit

class CrowdAtTheDoor : public RealNodes {
 protected:
  // The callers' characters stand at the end of a full player file, so
  // that every log-in reads all of it while the others wait.
  void LetInAtOnce(int callers) {
    AddCharacters(callers);
    std::vector<PlayerRecord> players;
    for (int i = 0; i < kFullFile - callers; ++i)
      players.push_back(PlayerRecord::NewCharacter("Resting " + std::to_string(i),
                                                   "Rester" + std::to_string(i),
                                                   static_cast<int16_t>(callers + 1 + i)));
    const std::vector<PlayerRecord> mine = ReadPlayers(game());
    players.insert(players.end(), mine.begin(), mine.end());
    WritePlayers(game(), players);
    for (int i = 0; i < callers; ++i) Log(i);  // made before the threads share the map
    std::barrier start(callers);
    std::vector<std::thread> nodes;
    for (int i = 0; i < callers; ++i) {
      nodes.emplace_back([&, i] {
        start.arrive_and_wait();
        Caller caller = Enter(i);
        EXPECT_EQ(caller.script->Quit(), CallerScript::Result::kEnded) << Problems(i);
      });
    }
    for (std::thread& node : nodes) node.join();
    EXPECT_FALSE(std::filesystem::exists(game() / "sagas.err"));
    for (int i = 0; i < callers; ++i) EXPECT_EQ(Record(i).Online, 'N') << i;
  }
};

TEST_F(CrowdAtTheDoor, ThirtyTwoCallersAllReachTheMenu) { LetInAtOnce(32); }

// The long form, run by "make stress".
TEST_F(CrowdAtTheDoor, DISABLED_TwoHundredFiftySixCallersAllReachTheMenu) { LetInAtOnce(256); }

}  // namespace
}  // namespace soe::stress
