/*
 * Plays a caller by waiting for known prompts, typing the answers and reading the results off the
 * screen. Each public step after EnterGame starts at the main menu, and most find their way back
 * through ReachMainMenu, which deals with mail and pauses on the way. The log is shared by all
 * steps: gold and experience are added up from the screens, and Statistics compares those sums
 * with what the game shows. A step that meets an unexpected screen records it through Stuck and
 * returns kStuck, after which the session is at no known place.
 */
#include "tests/stress/caller_script.h"

#include <regex>

namespace soe::stress {
namespace {

Prompt LineAt(int row) { return Prompt{"", row, 5}; }

const std::regex kAmount("-?[0-9][0-9,]*");
const std::regex kWin(R"(You have Killed (.*?)\.  You gain (-?[0-9,]+) experience)");
const std::regex kAward(R"(You also are awarded (-?[0-9,]+) gold)");
const std::regex kLoss(R"(You lost (-?[0-9,]+) gold and (-?[0-9,]+) experience!)");
// Matches both "Cost is 500" and "Cost with trade in is 500"; only the number is captured.
const std::regex kCost(R"(Cost (?:with trade in )?is ([0-9,]+))");
const std::regex kToken(R"(T[0-9]+n[0-9]+)");
const std::regex kVictimLine1(R"(^(.*) attacked\.\.\.and killed you!)");
const std::regex kVictimLine2(R"(^.* stole (-?[0-9,]+) gold!)");
const std::regex kVictimLine3(R"(^And also took (-?[0-9,]+) experience!)");
const std::regex kDefenderLine1(R"(^(.*) attacked you\.\.\.You killed .* in self defense!)");
// The line speaks of rubies, but ReadBattleNote books the number as gold.
const std::regex kDefenderLine2(R"(^You stole (-?[0-9,]+) rubies!)");
const std::regex kDefenderLine3(R"(^You also took (-?[0-9,]+) experience!)");

// Takes the first number in the text, so the screen position passed in must start after any other
// digits on that row.
int64_t FirstAmountIn(const std::string& text) {
  std::smatch m;
  return std::regex_search(text, m, kAmount) ? ParseAmount(m.str()) : -1;
}

}  // namespace

// Commas are dropped wherever they stand, so "-1,250" gives -1250. A number too large for int64_t
// also ends as -1, which cannot be told from a real amount of -1.
int64_t ParseAmount(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits += c;
  if (digits.empty() || digits == "-") return -1;
  try {
    return std::stoll(digits);
  } catch (...) {
    return -1;
  }
}

// All three lines must fit the same pattern set; a partial match returns the default note, with
// isBattleNote false. For a killed reader the amounts change sign: "stole 1,200 gold" becomes
// -1200, so the totals can simply add either kind of note.
NoteEffect ReadBattleNote(const std::array<std::string, 3>& lines) {
  NoteEffect note;
  std::smatch a, b, c;
  if (std::regex_search(lines[0], a, kVictimLine1) &&
      std::regex_search(lines[1], b, kVictimLine2) &&
      std::regex_search(lines[2], c, kVictimLine3)) {
    note.readerWasKilled = true;
    note.gold = -static_cast<int32_t>(ParseAmount(b[1].str()));
    note.experience = -static_cast<int32_t>(ParseAmount(c[1].str()));
  } else if (std::regex_search(lines[0], a, kDefenderLine1) &&
             std::regex_search(lines[1], b, kDefenderLine2) &&
             std::regex_search(lines[2], c, kDefenderLine3)) {
    note.gold = static_cast<int32_t>(ParseAmount(b[1].str()));
    note.experience = static_cast<int32_t>(ParseAmount(c[1].str()));
  } else {
    return note;
  }
  note.isBattleNote = true;
  note.attacker = a[1].str();
  return note;
}

// The counter lives in the log, not in the script, so a second script on the same log goes on
// counting and repeats no token. Node 1 with nextToken 1 gives "T1n1", and the next call "T1n2".
std::string CallerScript::NewToken() {
  return "T" + std::to_string(log_.node) + "n" + std::to_string(log_.nextToken++);
}

// Only records the state and types nothing, so the screen stays as it was. Callers return its
// result at once.
CallerScript::Result CallerScript::Stuck(const std::string& where) {
  log_.problems.push_back(log_.alias + " stuck " + where + "; seen since the last key:\n" +
                          client_.Seen() + "\nscreen:\n" + client_.ScreenDump());
  return Result::kStuck;
}

CallerScript::Result CallerScript::EnterGame() {
  Note("session starts");
  return ReachMainMenu();
}

// Through the new caller's questions, the dead check and the mail to the
// main menu.
CallerScript::Result CallerScript::ReachMainMenu() {
  for (;;) {
    // The result is an index into this list, so the case numbers below depend on its order.
    const auto at =
        client_.WaitForAny({kMainMenu, kReplyQuestion, kAnyKey, kNameQuestion, kConfirmName});
    if (!at) return Stuck("on the way to the main menu");
    switch (*at) {
      case 0:
        return Result::kAtMainMenu;
      case 1:
        // Here kAtMainMenu only means that the message was dealt with; the loop goes on to find
        // out which screen follows.
        if (const Result r = ShowMessageAndAnswer(); r != Result::kAtMainMenu) return r;
        break;
      case 2:
        // The any-key pause serves several screens, so the text decides. Death comes first because
        // it ends the session, while the others lead on or get stuck.
        if (client_.SeenHas("You lie dead")) {
          Note("turned away: dead");
          client_.Type(" ");
          client_.WaitForHangUpByDoor();
          return Result::kEnded;
        }
        if (client_.SeenHas("already in use")) return Stuck("with its name taken");
        if (!client_.SeenHas("Fight well, knight")) {
          // A message cut short: shown, then the pause.
          MessageShown shown{client_.ScreenText(5, 23), {}, {}, true};
          for (int i = 0; i < 3; ++i) shown.lines[i] = client_.ScreenText(12 + i, 5);
          log_.shown.push_back(shown);
        }
        client_.Type(" ");
        break;
      case 3:
        client_.Type(log_.alias + "\r");
        break;
      case 4:
        client_.Type("Y");
        // The guard keeps a later confirmation from setting the totals back to 1000 after fights
        // and purchases have changed them.
        if (!log_.created) {
          log_.created = true;
          log_.gold = log_.experience = 1000;
          Note("character created");
        }
        break;
    }
  }
}

CallerScript::Result CallerScript::ShowMessageAndAnswer() {
  MessageShown shown;
  const std::string header = client_.ScreenText(5, 23);
  const std::string prefix = "Message sent to you by: ";
  // The alias alone: the screen's frame goes on to the right of it.
  const std::string after = header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : header;
  // Cuts at the first blank: "Knight02   |" gives "Knight02". Without a blank the whole text is
  // kept.
  shown.from = after.substr(0, after.find(' '));
  for (int i = 0; i < 3; ++i) {
    shown.lines[i] = client_.ScreenText(12 + i, 5);
    shown.quotes[i] = client_.ScreenText(8 + i, 5);
  }
  // Stored before answering, so the message counts as shown even when the reply gets stuck.
  log_.shown.push_back(shown);
  const NoteEffect note = ReadBattleNote(shown.lines);
  if (note.isBattleNote) {
    log_.gold += note.gold;
    log_.experience += note.experience;
    Note("battle note from " + note.attacker + ": gold " + std::to_string(note.gold));
  }
  // Only messages with a token in their first line are answered, which leaves out battle notes. A
  // reply carries a token too, so it can be answered in its turn.
  if (replyToMessages && std::regex_search(shown.lines[0], kToken)) return Reply(shown.from);
  client_.Type("N");
  return Result::kAtMainMenu;
}

// Called with the reply question on the screen. On success it returns kAtMainMenu although the
// menu may not be up yet; ReachMainMenu reads on from there.
CallerScript::Result CallerScript::Reply(const std::string& to) {
  client_.Type("Y");
  if (!client_.WaitFor(LineAt(12))) return Stuck("at the reply's first line");
  const std::string token = NewToken();
  client_.Type(token + " answers " + log_.alias + "\r");
  if (!client_.WaitFor(LineAt(13))) return Stuck("at the reply's second line");
  client_.Type("\r");
  if (!client_.WaitFor(kSendReplyQuestion)) return Stuck("at the reply's send question");
  client_.Type("Y");
  if (!client_.WaitFor(kAnyKey) || !client_.SeenHas("Message sent!"))
    return Stuck("after sending a reply");
  // Logged only after the game has confirmed the sending, so each entry stands for a message the
  // caller saw accepted. A token whose sending failed is used up but not listed.
  log_.sent.push_back({token, log_.alias, to});
  client_.Type(" ");
  return Result::kAtMainMenu;
}

CallerScript::Result CallerScript::AnyKeyThenMainMenu() {
  client_.Type(" ");
  return ReachMainMenu();
}

CallerScript::Result CallerScript::Statistics() {
  client_.Type("Y");
  if (!client_.WaitFor(kAnyKey)) return Stuck("on the statistics");
  const int64_t gold = FirstAmountIn(client_.ScreenText(12, 12));
  const int64_t experience = FirstAmountIn(client_.ScreenText(10, 18));
  Note("statistics: gold " + std::to_string(gold) + ", experience " + std::to_string(experience));
  // A difference is noted as a problem, but the totals are left alone and the session goes on. The
  // same difference therefore shows up again at the next call.
  if (gold != log_.gold || experience != log_.experience)
    log_.problems.push_back(log_.alias + " statistics show gold " + std::to_string(gold) +
                            " and experience " + std::to_string(experience) +
                            ", its screens added up to " + std::to_string(log_.gold) + " and " +
                            std::to_string(log_.experience));
  return AnyKeyThenMainMenu();
}

// Attacks until one side falls. The refusals of a knight battle end
// before any round.
CallerScript::FightEnd CallerScript::FightToTheEnd(bool knightBattle, const std::string& opponent,
                                                   TimePoint begun) {
  for (;;) {
    const auto at = client_.WaitForAny({kFightMenu, kAnyKey});
    if (!at) {
      // The Result is dropped because this method returns a FightEnd; the problem is already
      // logged, so callers only pass kStuck on.
      Stuck("in a fight with " + opponent);
      return FightEnd::kStuck;
    }
    if (*at == 0) {
      client_.Type("A");
      continue;
    }
    std::smatch m;
    const std::string seen = client_.Seen();
    // A win or a loss returns with the pause still on the screen. The caller has to press the key,
    // since what follows differs: the game goes on after a win and hangs up after a loss.
    if (std::regex_search(seen, m, kWin)) {
      const int64_t experience = ParseAmount(m[2].str());
      const int64_t gold =
          std::regex_search(seen, m, kAward) ? ParseAmount(m[1].str()) : int64_t{-1};
      log_.gold += gold;
      log_.experience += experience;
      // Arena fights change the totals only; the list of battles is for those between two
      // characters.
      if (knightBattle)
        log_.battles.push_back({log_.alias, opponent, true, static_cast<int32_t>(gold),
                                static_cast<int32_t>(experience), begun});
      Note("killed " + opponent + ", gained gold " + std::to_string(gold));
      return FightEnd::kWon;
    }
    if (std::regex_search(seen, m, kLoss)) {
      const int64_t gold = ParseAmount(m[1].str()), experience = ParseAmount(m[2].str());
      // The loss text gives amounts to take away, so they are subtracted here, unlike the signed
      // amounts of a battle note.
      log_.gold -= gold;
      log_.experience -= experience;
      if (knightBattle)
        log_.battles.push_back({log_.alias, opponent, false, static_cast<int32_t>(gold),
                                static_cast<int32_t>(experience), begun});
      Note("killed by " + opponent + ", lost gold " + std::to_string(gold));
      return FightEnd::kLost;
    }
    // A refusal costs nothing, so the log stays as it is. In the arena the same words would count
    // as stuck.
    if (knightBattle && (client_.SeenHas("is online now") || client_.SeenHas("is already dead")))
      return FightEnd::kRefused;
    Stuck("at a pause in a fight with " + opponent);
    return FightEnd::kStuck;
  }
}

CallerScript::Result CallerScript::Arena(int fights) {
  client_.Type("I");
  // The game offers a new fight after each win, and `fought` counts the accepted ones. With fights
  // = 2 the first two offers get Y and the third N.
  for (int fought = 0;;) {
    const auto at = client_.WaitForAny({kYesNoWithDefault, kAnyKey});
    // The prompt "? (Y/n)" is common to many questions, so the text must show that it is the arena
    // asking.
    if (!at || (*at == 0 && !client_.SeenHas("Do battle with"))) return Stuck("in the arena");
    if (*at == 1) return AnyKeyThenMainMenu();  // no fights left today
    if (fought == fights) {
      client_.Type("N");
      return ReachMainMenu();
    }
    ++fought;
    client_.Type("Y");
    switch (FightToTheEnd(false, "a knight", std::chrono::steady_clock::now())) {
      case FightEnd::kWon:
        client_.Type(" ");
        break;
      case FightEnd::kLost:
        client_.Type(" ");
        client_.WaitForHangUpByDoor();
        return Result::kEnded;
      default:
        return Result::kStuck;
    }
  }
}

CallerScript::Result CallerScript::Battle(const std::string& opponent) {
  client_.Type("B");
  const auto asked = client_.WaitForAny({kBattleName, kAnyKey});
  if (!asked) return Stuck("at the battle");
  if (*asked == 1) return AnyKeyThenMainMenu();  // no battles left today
  client_.Type(opponent + "\r");
  const auto offered = client_.WaitForAny({kYesNoWithDefault, kAnyKey});
  if (!offered) return Stuck("at the battle search");
  if (*offered == 1) return AnyKeyThenMainMenu();  // nobody by that name yet
  // The question mark belongs to the check: without it, an offer of Knight10 would pass for
  // Knight1.
  if (!client_.SeenHas("Do you wish to battle " + opponent + "?"))
    return Stuck("offered another knight than " + opponent);
  // Taken before the Y goes out, so the recorded start is never later than the game's own handling
  // of the answer.
  const TimePoint begun = std::chrono::steady_clock::now();
  client_.Type("Y");
  switch (FightToTheEnd(true, opponent, begun)) {
    case FightEnd::kWon:
    case FightEnd::kRefused:
      return AnyKeyThenMainMenu();
    case FightEnd::kLost:
      client_.Type(" ");
      client_.WaitForHangUpByDoor();
      return Result::kEnded;
    // FightToTheEnd has logged the problem already; calling Stuck here would report it twice.
    case FightEnd::kStuck:
      break;
  }
  return Result::kStuck;
}

CallerScript::Result CallerScript::SendMail(const std::string& to) {
  client_.Type("S");
  if (!client_.WaitFor(kSendTo)) return Stuck("at the message's recipient");
  client_.Type(to + "\r");
  const auto offered = client_.WaitForAny({kYesNoWithDefault, kAnyKey});
  if (!offered) return Stuck("at the recipient search");
  if (*offered == 1) return AnyKeyThenMainMenu();  // nobody by that name yet
  client_.Type("Y");
  if (!client_.WaitFor(kFirstLine)) return Stuck("at the message's first line");
  const std::string token = NewToken();
  client_.Type(token + " greets " + to + "\r");
  if (!client_.WaitFor(LineAt(11))) return Stuck("at the message's second line");
  // The empty second line ends the text and brings up the send question.
  client_.Type("\r");
  if (!client_.WaitFor(kSendQuestion)) return Stuck("at the send question");
  client_.Type("Y");
  if (!client_.WaitFor(kAnyKey) || !client_.SeenHas("Message sent!"))
    return Stuck("after sending a message");
  log_.sent.push_back({token, log_.alias, to});
  return AnyKeyThenMainMenu();
}

CallerScript::Result CallerScript::Shop(char key) {
  client_.Type(std::string(1, key));
  const auto at = client_.WaitForAny({kGrade, kAnyKey});
  if (!at) return Stuck("in a shop");
  if (*at == 1) return AnyKeyThenMainMenu();  // the top grade already
  // The name of the first grade starts one column further left in shop 'A' than in the other.
  const int nameColumn = key == 'A' ? 39 : 40;
  if (client_.ScreenText(5, nameColumn).rfind("Grade", 0) == 0) {
    // With "Grade" in the name's place nothing is bought, and 0 leaves the shop.
    client_.Type("0\r");
    return ReachMainMenu();
  }
  client_.Type("1\r");
  const auto offer = client_.WaitForAny({kPurchase, kAnyKey});
  if (!offer) return Stuck("at a shop's price");
  if (*offer == 1) return AnyKeyThenMainMenu();  // not enough gold
  std::smatch m;
  // Read before the Y below, because Seen holds only what came since the last key.
  const std::string seen = client_.Seen();
  if (!std::regex_search(seen, m, kCost)) return Stuck("reading a price");
  const int64_t cost = ParseAmount(m[1].str());
  client_.Type("Y");
  log_.gold -= cost;
  Note(std::string("bought grade 1 at ") + key + " for " + std::to_string(cost));
  return ReachMainMenu();
}

CallerScript::Result CallerScript::Quit() {
  client_.Type("Q");
  if (!client_.WaitForHangUpByDoor()) return Stuck("after Q");
  // The exit status is asked for only once the door has hung up. A status other than 0 becomes a
  // logged problem, yet the result is still kEnded because the session is over.
  const int status = client_.WaitForExit();
  if (status != 0)
    log_.problems.push_back(log_.alias + " quit with exit status " + std::to_string(status));
  Note("quit");
  return Result::kEnded;
}

}  // namespace soe::stress
