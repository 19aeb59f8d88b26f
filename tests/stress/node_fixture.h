#pragma once
// A game directory with real `soe` nodes on it, for the fault tests: node
// n plays caller n ("Stress Caller n", character "Knight0n").

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/stress/caller_script.h"
#include "tests/stress/game_files.h"
#include "tests/stress/multi_node_run.h"
#include "tests/support/session_harness.h"

namespace soe::stress {

class RealNodes : public testing::Test {
 protected:
  void SetUp() override { PrepareGameDirectory(game()); }

  std::filesystem::path game() const { return scratch.path() / "game"; }

  NodeSetup Node(int index, LinkKind link = LinkKind::kDoor32Socket) const {
    NodeSetup setup;
    setup.soePath = SoePath();
    setup.gameDir = game();
    setup.nodeDir = scratch.path() / "nodes" / std::to_string(index + 1);
    setup.node = index + 1;
    setup.userName = MultiNodeRun::UserNameOf(index);
    setup.link = link;
    return setup;
  }

  CallerLog& Log(int index) {
    CallerLog& log = logs[index];
    log.alias = MultiNodeRun::AliasOf(index);
    log.node = index + 1;
    return log;
  }

  // A caller's door started and let in as far as the main menu.
  struct Caller {
    std::unique_ptr<ScriptedClient> client;
    std::unique_ptr<CallerScript> script;
  };
  Caller Enter(int index, LinkKind link = LinkKind::kDoor32Socket) {
    Caller caller;
    caller.client = std::make_unique<ScriptedClient>(Node(index, link));
    caller.script = std::make_unique<CallerScript>(*caller.client, Log(index));
    caller.script->replyToMessages = false;
    EXPECT_EQ(caller.script->EnterGame(), CallerScript::Result::kAtMainMenu) << Problems(index);
    return caller;
  }

  // Characters for callers 0 .. count - 1, written straight into the
  // player file as the game creates them, so a test starts with them
  // without a visit each.
  void AddCharacters(int count) {
    std::vector<PlayerRecord> players;
    for (int i = 0; i < count; ++i) {
      players.push_back(PlayerRecord::NewCharacter(
          MultiNodeRun::UserNameOf(i), MultiNodeRun::AliasOf(i), static_cast<int16_t>(i + 1)));
      CallerLog& log = Log(i);
      log.created = true;
      log.gold = log.experience = 1000;
    }
    WritePlayers(game(), players);
  }

  // In and straight out again: creates the character on a first visit.
  void Visit(int index) {
    Caller caller = Enter(index);
    EXPECT_EQ(caller.script->Quit(), CallerScript::Result::kEnded);
    EXPECT_EQ(caller.client->WaitForExit(), 0) << Problems(index);
  }

  std::string Problems(int index) {
    std::string text;
    for (const auto& p : Log(index).problems) text += p + "\n";
    return text;
  }

  PlayerRecord Record(int index) const {
    const auto record = FindByAlias(ReadPlayers(game()), MultiNodeRun::AliasOf(index));
    return record.value_or(PlayerRecord{});
  }

  test::ScratchDir scratch;
  std::map<int, CallerLog> logs;
};

}  // namespace soe::stress
