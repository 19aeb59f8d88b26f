#pragma once
// What a scripted caller does in the game, step by step, and what its
// screens showed: every change of its gold and experience, the battles it
// began, the messages it sent and the ones it was shown.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/stress/scripted_client.h"

namespace soe::stress {

using TimePoint = std::chrono::steady_clock::time_point;

// The places where the game waits for a key (see Prompt).
inline const Prompt kNameQuestion{"What name shall the bards sing?", 13, 45};
inline const Prompt kConfirmName{"is the name you want? (Y/N)"};
inline const Prompt kAnyKey{"(Any Key to Continue)", 22, 1};
inline const Prompt kMainMenu{"What is thy will, knight?", 18, 48};
inline const Prompt kReplyQuestion{"Reply to this message? (Y/n)"};
inline const Prompt kYesNoWithDefault{"? (Y/n)"};
inline const Prompt kFightMenu{"Your Choice(A,F)[A]:", 17, 26};
inline const Prompt kBattleName{"Name the knight to battle:", 5, 52};
inline const Prompt kSendTo{"Send a Message to who?:", 5, 47};
inline const Prompt kFirstLine{"Blank line quits", 10, 5};
inline const Prompt kSendQuestion{"Send this Message? (Y/n)"};
inline const Prompt kSendReplyQuestion{"Send this message? (Y/n)"};
inline const Prompt kGrade{"(0 to Quit):"};
inline const Prompt kPurchase{"Purchase it? (Y/n)"};

struct BattleSeen {
  std::string attacker, opponent;
  bool attackerWon = false;
  int32_t gold = 0, experience = 0;  // what the loser lost, as the attacker's screen said
  TimePoint begun;                   // when the attacker accepted the fight
};

struct MessageSent {
  std::string token, from, to;
};

// A message shown to the caller: its sender line, its three text lines
// and the three quoted lines above them.
struct MessageShown {
  std::string from;
  std::array<std::string, 3> lines;
  std::array<std::string, 3> quotes;
  bool cutShort = false;
};

struct CallerLog {
  std::string alias;
  bool created = false;
  // What the caller believes its record holds, from its own screens.
  int64_t gold = 0, experience = 0;
  std::vector<BattleSeen> battles;  // as the attacker
  std::vector<MessageSent> sent;
  std::vector<MessageShown> shown;
  std::vector<std::string> trail;     // a readable account of the sessions
  std::vector<std::string> problems;  // what the caller saw go wrong
  int nextToken = 1;
  int node = 0;
};

// A battle note's meaning for its reader: gold and experience it gained
// (negative when lost) and the other side.
struct NoteEffect {
  bool isBattleNote = false;
  std::string attacker;
  bool readerWasKilled = false;
  int32_t gold = 0, experience = 0;
};
NoteEffect ReadBattleNote(const std::array<std::string, 3>& lines);
// "1,234" -> 1234; -1 when it is no amount.
int64_t ParseAmount(const std::string& text);

class CallerScript {
 public:
  enum class Result { kAtMainMenu, kEnded, kStuck };

  CallerScript(ScriptedClient& client, CallerLog& log) : client_(client), log_(log) {}

  // From the opening screen to the main menu: creates the character on the
  // first visit and reads the waiting mail.
  Result EnterGame();
  Result Statistics();
  Result Arena(int fights);
  Result Battle(const std::string& opponent);
  Result SendMail(const std::string& to);
  Result Shop(char key);  // 'A' or 'W'
  Result Quit();          // at the main menu; the door must end with status 0

  // Replies to messages of other callers when set.
  bool replyToMessages = true;

 private:
  Result ReachMainMenu();
  Result ShowMessageAndAnswer();
  Result Reply(const std::string& to);
  enum class FightEnd { kWon, kLost, kRefused, kStuck };
  FightEnd FightToTheEnd(bool knightBattle, const std::string& opponent, TimePoint begun);
  Result AnyKeyThenMainMenu();
  Result Stuck(const std::string& where);
  void Note(const std::string& text) { log_.trail.push_back(text); }
  std::string NewToken();

  ScriptedClient& client_;
  CallerLog& log_;
};

}  // namespace soe::stress
