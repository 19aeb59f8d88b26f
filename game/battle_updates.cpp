#include "game/battle_updates.h"

#include <optional>

#include "game/activity_print.h"
#include "game/presence.h"
#include "game/records/change_journal.h"
#include "game/records/mailbox.h"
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

// Within an open player file: the opponent, when its record still holds
// the character that was chosen. A record that vanished or was retired
// meanwhile is left alone, and so is one whose player came into the game
// since the fight began: that player's node holds the record in memory and
// its next save would undo whatever is written here.
std::optional<PlayerRecord> ReadSameOpponent(const Game& game, const PlayerFile& file,
                                             const FightState& fight) {
  if (fight.opponentRecordNumber < 1 || fight.opponentRecordNumber > file.Count())
    return std::nullopt;
  PlayerRecord opponent = file.Read(fight.opponentRecordNumber);
  if (opponent.IsDeleted() || opponent.PlayerNumber != fight.opponentPlayerNumber ||
      NormalizedName(opponent.UserName) != NormalizedName(fight.opponentUserName) ||
      PlayerIsPresent(game.gameDir, fight.opponentPlayerNumber))
    return std::nullopt;
  return opponent;
}

// Reads and changes the opponent, then commits both records and the note
// in the opponent's mailbox as one change within one exclusive open: no
// other node's change to the opponent slips in between, and a node killed
// at any point leaves both records and the note as they were or all three
// changed. `change` returns the note and may change the player (the
// winner's gain). A winner's sum that overflows ends the game before
// anything is written. Leaves the player in `buffer`, the game's record
// buffer, with `Online` "Y". When the opponent was gone, `alone` changes
// the player, who alone is stored then.
template <typename Change, typename Alone>
void UpdateOpponent(Game& game, PlayerRecord& buffer, const FightState& fight, Change change,
                    Alone alone) {
  PlayerRecord player = buffer;
  PlayerFile file = game.OpenPlayerFileForCaller();
  ChangeSet changes;
  if (std::optional<PlayerRecord> same = ReadSameOpponent(game, file, fight)) {
    PlayerRecord& opponent = *same;
    const std::array<std::string, 8> note = change(opponent, player);
    opponent.Online = 'N';
    changes.WriteRecord(fight.opponentRecordNumber, opponent.Encode());
    MailMessage message;
    message.lines = note;
    changes.AppendToMailbox(MailboxPath({}, opponent.PlayerNumber), message.Encode());
  } else {
    alone(player);
  }
  player.Online = 'Y';
  changes.WriteRecord(game.currentRecordNumber(), player.Encode());
  buffer = player;
  file.Commit(changes);
  file.Close();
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
  PlayerRecord& loser = game.record;
  loser.Health = 0;
  loser.Dead = 'Y';
  const std::string alias = loser.Alias;
  const int number = loser.PlayerNumber;
  UpdateOpponent(
      game, loser, fight,
      [&](PlayerRecord& opponent, PlayerRecord&) {
        opponent.Gold = CheckedAdd<int32_t>(opponent.Gold, fight.takenGold);
        opponent.Experience = CheckedAdd<int32_t>(opponent.Experience, fight.takenExperience);
        return DefenderNote(alias, number, fight.takenGold, fight.takenExperience);
      },
      [&](PlayerRecord& player) {
        // Nobody can take the share, so the loser keeps it: what a loser
        // loses is always what the winner gains.
        player.Gold = CheckedAdd<int32_t>(player.Gold, fight.takenGold);
        player.Experience = CheckedAdd<int32_t>(player.Experience, fight.takenExperience);
        fight.takenGold = 0;
        fight.takenExperience = 0;
      });
}

void VictimUpdate(Game& game, FightState& fight) {
  fight.takenGold = 0;
  fight.takenExperience = 0;
  const std::string alias = game.record.Alias;
  const int number = game.record.PlayerNumber;
  // The winner's gain is stored in the same change as the victim's loss.
  UpdateOpponent(
      game, game.record, fight,
      [&](PlayerRecord& opponent, PlayerRecord& player) {
        fight.takenGold = GoldTakenFrom(opponent.Gold);
        fight.takenExperience = ExperienceTakenFrom(opponent.Experience);
        player.Gold = CheckedAdd<int32_t>(player.Gold, fight.takenGold);
        player.Experience = CheckedAdd<int32_t>(player.Experience, fight.takenExperience);
        opponent.Gold -= fight.takenGold;
        opponent.Experience -= fight.takenExperience;
        opponent.Dead = 'Y';
        return VictimNote(alias, number, fight.takenGold, fight.takenExperience);
      },
      [](PlayerRecord&) {});
  fight.rewardGold = fight.takenGold;
  fight.rewardExperience = fight.takenExperience;
}

}  // namespace soe
