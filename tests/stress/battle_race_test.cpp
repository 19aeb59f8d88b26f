// A knight battle against a character whose caller comes into the game
// on another node while the battle is under way: the opponent's own node
// keeps its record in memory and saves it at every menu, so whatever the
// battle wrote into the file would be undone - a death that does not stay,
// and the winner's share made from nothing.
#include "tests/stress/node_fixture.h"

namespace soe::stress {
namespace {

enum class ComesIn {
  kAtTheQuestion,
  kDuringTheRounds,
  kDuringTheRoundsAndWins,  // the opponent's gear is far better
};

void PrintTo(ComesIn when, std::ostream* out) {
  switch (when) {
    case ComesIn::kAtTheQuestion:
      *out << "at the question";
      break;
    case ComesIn::kDuringTheRounds:
      *out << "during the rounds";
      break;
    case ComesIn::kDuringTheRoundsAndWins:
      *out << "during the rounds, and wins";
      break;
  }
}

class OpponentComesIn : public RealNodes, public testing::WithParamInterface<ComesIn> {};

// Attacks until the fight is over; the text drawn at its last pause.
std::string FightOn(ScriptedClient& attacker) {
  for (;;) {
    const auto at = attacker.WaitForAny({kFightMenu, kAnyKey});
    if (!at) return "stuck:\n" + attacker.ScreenDump();
    if (*at == 1) return attacker.Seen();
    attacker.Type("A");
  }
}

TEST_P(OpponentComesIn, TheBattleNeverWritesARecordItsNodeHolds) {
  AddCharacters(2);
  const bool opponentWins = GetParam() == ComesIn::kDuringTheRoundsAndWins;
  // A tough loser, so the fight lasts for rounds whatever is drawn.
  auto players = ReadPlayers(game());
  players[opponentWins ? 0 : 1].Health = 5000;
  players[opponentWins ? 0 : 1].LastPlayed = TodayAsGameDate();
  if (opponentWins) players[1].GearBonus = 2000;
  WritePlayers(game(), players);

  Caller attacker = Enter(0);
  attacker.client->Type("B");
  ASSERT_TRUE(attacker.client->WaitFor(kBattleName));
  attacker.client->Type("Knight02\r");
  ASSERT_TRUE(attacker.client->WaitFor(kYesNoWithDefault));
  ASSERT_TRUE(attacker.client->SeenHas("Do you wish to battle Knight02?"));
  std::optional<Caller> opponent;
  if (GetParam() == ComesIn::kAtTheQuestion) opponent.emplace(Enter(1));
  attacker.client->Type("Y");
  if (GetParam() != ComesIn::kAtTheQuestion) {
    ASSERT_TRUE(attacker.client->WaitFor(kFightMenu));
    opponent.emplace(Enter(1));
  }
  const std::string end = FightOn(*attacker.client);
  // The opponent's node goes back to its menu (a save) and quits.
  EXPECT_EQ(opponent->script->Statistics(), CallerScript::Result::kAtMainMenu) << Problems(1);
  EXPECT_EQ(opponent->script->Quit(), CallerScript::Result::kEnded);
  attacker.client->Type(" ");
  if (opponentWins) {
    EXPECT_TRUE(attacker.client->WaitForHangUpByDoor());
  } else {
    ASSERT_TRUE(attacker.client->WaitFor(kMainMenu)) << attacker.client->ScreenDump();
    EXPECT_EQ(attacker.script->Quit(), CallerScript::Result::kEnded);
  }

  const PlayerRecord attackerRecord = Record(0), opponentRecord = Record(1);
  if (GetParam() == ComesIn::kAtTheQuestion) {
    EXPECT_NE(end.find("Knight02 is online now...Try later!"), std::string::npos) << end;
    EXPECT_EQ(attackerRecord.KnightBattles, 2) << "a refused battle is not charged";
  } else if (opponentWins) {
    // Nobody can take the loser's share, so the loser keeps it.
    EXPECT_NE(end.find("You lost 0 gold and 0 experience!"), std::string::npos) << end;
    EXPECT_EQ(attackerRecord.Dead, 'Y') << "the attacker fell";
  } else {
    // Nothing could be taken from a player in the game: the win is empty.
    EXPECT_NE(end.find("You gain 0 experience"), std::string::npos) << end;
    EXPECT_NE(end.find("awarded 0 gold"), std::string::npos) << end;
  }
  EXPECT_EQ(opponentRecord.Dead, 'N');
  EXPECT_EQ(opponentRecord.Gold, 1000);
  EXPECT_EQ(attackerRecord.Gold, 1000);
  EXPECT_TRUE(MessagesWaitingFor(game(), opponentRecord.PlayerNumber).empty());
  EXPECT_EQ(Problems(0) + Problems(1), "");
}

INSTANTIATE_TEST_SUITE_P(RealNodes, OpponentComesIn,
                         testing::Values(ComesIn::kAtTheQuestion, ComesIn::kDuringTheRounds,
                                         ComesIn::kDuringTheRoundsAndWins),
                         [](const auto& info) {
                           switch (info.param) {
                             case ComesIn::kAtTheQuestion:
                               return "AtTheQuestion";
                             case ComesIn::kDuringTheRounds:
                               return "DuringTheRounds";
                             default:
                               return "DuringTheRoundsAndWins";
                           }
                         });

}  // namespace
}  // namespace soe::stress
