#include "game/battle_updates.h"

#include "game/activity_print.h"
#include "game/presence.h"
#include "game/shares.h"
#include "platform/checked_math.h"

namespace soe {

namespace {

std::array<std::string, 8> Note(const std::string& alias, int number, std::string line6,
                                std::string line7, std::string line8) {
  const std::string noQuote(5, ' ');
  return {alias,
          " " + std::to_string(number) + " ",
          noQuote,
          noQuote,
          noQuote,
          std::move(line6),
          std::move(line7),
          std::move(line8)};
}

// Within an open player file: reads the opponent into the buffer when its
// record still holds the character that was chosen. A record that vanished
// or was retired meanwhile is left alone, and so is one whose player came
// into the game since the fight began: that player's node holds the record
// in memory and its next save would undo whatever is written here.
bool ReadSameOpponent(Game& game, const FightState& fight) {
  if (fight.opponentRecordNumber < 1 || fight.opponentRecordNumber > game.PlayerCount())
    return false;
  game.ReadPlayer(fight.opponentRecordNumber);
  return !game.record.IsDeleted() && game.record.PlayerNumber == fight.opponentPlayerNumber &&
         NormalizedName(game.record.UserName) == NormalizedName(fight.opponentUserName) &&
         !PlayerIsPresent(game.gameDir, fight.opponentPlayerNumber);
}

// Reads, changes and writes the opponent back with `Online` "N", then
// stores the player, all in one exclusive open so no other node's change to
// the opponent slips in between. `change` also leaves the note: a mailbox
// that cannot be written, or a winner's sum that overflows, ends the game
// before either record is written, so what the loser loses is never stored
// without the winner's gain. Leaves the player in the buffer with `Online`
// "Y". False when the opponent was gone.
template <typename Change>
bool UpdateOpponent(Game& game, const FightState& fight, Change change) {
  const PlayerRecord player = game.record;
  game.ReopenPlayerFile();
  const bool same = ReadSameOpponent(game, fight);
  if (same) {
    PlayerRecord opponent = game.record;
    change(opponent);
    game.record = opponent;
    game.record.Online = 'N';
    game.WritePlayer(fight.opponentRecordNumber);
  }
  game.record = player;
  game.WritePlayer(game.CurrentRecord);
  game.record.Online = 'Y';
  game.ClosePlayerFile();
  return same;
}

}  // namespace

std::array<std::string, 8> DefenderNote(const std::string& attackerAlias, int attackerNumber,
                                        int32_t gold, int32_t experience) {
  const std::string who = "}" + attackerAlias + "}";
  return Note(attackerAlias, attackerNumber,
              who + " attacked you...You ^killed^ " + who + " in self defense!",
              "You stole }" + Thousands(gold) + "} rubies!",
              "You also took }" + Thousands(experience) + "} experience!");
}

std::array<std::string, 8> VictimNote(const std::string& attackerAlias, int attackerNumber,
                                      int32_t gold, int32_t experience) {
  const std::string who = "}" + attackerAlias + "}";
  return Note(attackerAlias, attackerNumber, who + " attacked...and ^killed^ you!",
              who + " stole }" + Thousands(gold) + "} gold!",
              "And also took }" + Thousands(experience) + "} experience!");
}

void DefenderUpdate(Game& game, FightState& fight) {
  game.record.Health = 0;
  game.record.Dead = 'Y';
  const std::string alias = game.record.Alias;
  const int number = game.record.PlayerNumber;
  const bool delivered = UpdateOpponent(game, fight, [&](PlayerRecord& opponent) {
    opponent.Gold = CheckedAdd<int32_t>(opponent.Gold, fight.takenGold);
    opponent.Experience = CheckedAdd<int32_t>(opponent.Experience, fight.takenExperience);
    game.AppendMail(opponent.PlayerNumber,
                    DefenderNote(alias, number, fight.takenGold, fight.takenExperience));
  });
  if (!delivered) {
    // Nobody can take the share, so the loser keeps it: what a loser loses
    // is always what the winner gains.
    game.record.Gold = CheckedAdd<int32_t>(game.record.Gold, fight.takenGold);
    game.record.Experience = CheckedAdd<int32_t>(game.record.Experience, fight.takenExperience);
    fight.takenGold = 0;
    fight.takenExperience = 0;
  }
}

void VictimUpdate(Game& game, FightState& fight) {
  fight.takenGold = 0;
  fight.takenExperience = 0;
  const std::string alias = game.record.Alias;
  const int number = game.record.PlayerNumber;
  int32_t gold = game.record.Gold;
  int32_t experience = game.record.Experience;
  UpdateOpponent(game, fight, [&](PlayerRecord& opponent) {
    fight.takenGold = GoldTakenFrom(opponent.Gold);
    fight.takenExperience = ExperienceTakenFrom(opponent.Experience);
    // The winner's sums are checked before anything is written.
    gold = CheckedAdd<int32_t>(gold, fight.takenGold);
    experience = CheckedAdd<int32_t>(experience, fight.takenExperience);
    opponent.Gold -= fight.takenGold;
    opponent.Experience -= fight.takenExperience;
    opponent.Dead = 'Y';
    game.AppendMail(opponent.PlayerNumber,
                    VictimNote(alias, number, fight.takenGold, fight.takenExperience));
  });
  game.record.Gold = gold;
  game.record.Experience = experience;
  fight.rewardGold = fight.takenGold;
  fight.rewardExperience = fight.takenExperience;
}

}  // namespace soe
