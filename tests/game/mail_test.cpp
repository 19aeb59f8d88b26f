// Player mail as whole sessions: reading, replying, sending, and the
// mailbox files left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "game/records/mail_progress.h"
#include "game/records/mailbox.h"
#include "tests/game/game_session.h"

namespace soe::test {
namespace {

std::string Message(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

const std::string kFromAnn = Message(
    {"Ann", "1", "    ", "    ", "    ", "Greetings, Cara!", "Meet me at the tavern.  ", "   "});
const std::string kBattleNote = Message(
    {"Bert", " 2 ", "     ", "     ", "     ", "Bert attacked you", "and lost.", "Well fought."});

// Every file of MAIL by name, with its content.
std::map<std::string, std::string> MailFiles(const GameSession& s) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(s.harness.dir / "MAIL"))
    files[entry.path().filename().string()] = s.Read("MAIL/" + entry.path().filename().string());
  return files;
}

// The same caller's next visit, on the players and MAIL that `before` left.
GameSession NextVisit(const GameSession& before) {
  GameSession next{"Cara"};
  next.WritePlayers(before.Players());
  next.harness.dir.Write("umn.dat", before.Read("umn.dat"));
  for (const auto& [name, content] : MailFiles(before))
    next.harness.dir.Write("MAIL/" + name, content);
  return next;
}

struct MailTest : ::testing::Test {
  MailTest() {
    s.WritePlayers(
        {Character("Ann", "Ann", 1), Character("Bert", "Bert", 2), Character("Cara", "Cara", 3)});
    s.harness.dir.Write("umn.dat", " 4 \r\n");
  }
  bool Gone(std::string_view name) const { return !s.harness.dir.Exists(name); }
  GameSession s{"Cara"};
};

TEST_F(MailTest, TwoMessagesOldestFirstAndAReplyQuotingTheAnsweredLines) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"y", "Hello Ann\r", "\r", "\r", " ", "n", "q"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_EQ(s.Read("MAIL/m1.dat"),
            Message({"Cara", "3", "Greetings, Cara!", "Meet me at the tavern.  ", "   ",
                     "Hello Ann", "    ", "    "}));
  EXPECT_TRUE(Gone("MAIL/m3.dat"));
  EXPECT_TRUE(Gone("MAIL/m3.tmp"));
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m2.dat"));

  const std::string seen = s.SeenText();
  const size_t ann = seen.find("Message sent to you by: Ann");
  const size_t bert = seen.find("Message sent to you by: Bert");
  ASSERT_NE(ann, std::string::npos);
  ASSERT_NE(bert, std::string::npos);
  EXPECT_LT(ann, bert);
  EXPECT_EQ(s.TimesShown("message.ans"), 2);

  // The reply screen quoted the answered text.
  const LocalScreen replying = s.ScreenBefore("message.ans", 2);
  EXPECT_EQ(TextAt(replying, 8, 5, 18), ">>Greetings, Cara!");
  EXPECT_EQ(TextAt(replying, 9, 5, 24), ">>Meet me at the tavern.");
  EXPECT_EQ(TextAt(replying, 12, 5, 9), "Hello Ann");
  EXPECT_EQ(TextAt(replying, 16, 5, 13), "Message sent!");
  EXPECT_EQ(replying.At(8, 5).attr.fg, 2);  // the quote marker in green
}

TEST_F(MailTest, QuotedLinesOfBlanksAreNotShown) {
  s.harness.dir.Write("MAIL/m3.dat",
                      Message({"Ann", "1", ">>Old words", "   ", "", "Reply text", "", ""}));
  s.Type({"n", "q"});
  EXPECT_EQ(s.Play(), 0);
  const LocalScreen shown = s.ScreenBefore("main.ans", 1);
  EXPECT_EQ(TextAt(shown, 5, 23, 27), "Message sent to you by: Ann");
  EXPECT_EQ(TextAt(shown, 8, 5, 13), ">>>>Old words");
  EXPECT_EQ(TextAt(shown, 9, 5, 10), "          ");
  EXPECT_EQ(TextAt(shown, 12, 5, 10), "Reply text");
}

TEST_F(MailTest, AReadingCopyLeftByAnInterruptedVisitIsShownFirst) {
  s.harness.dir.Write("MAIL/m3.tmp", kBattleNote);
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn);
  s.Type({"n", "n", "q"});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  EXPECT_LT(seen.find("Message sent to you by: Bert"), seen.find("Message sent to you by: Ann"));
  EXPECT_TRUE(Gone("MAIL/m3.dat"));
  EXPECT_TRUE(Gone("MAIL/m3.tmp"));
}

// After the first look of the visit found nothing, the next main menus look
// for the mailbox alone: one that arrives meanwhile is still read there.
TEST_F(MailTest, AMessageThatArrivesDuringTheVisitIsReadAtTheNextMainMenu) {
  s.harness.caller.Type("\x1b[1;1R");
  s.harness.caller.Do([&] { s.harness.dir.Write("MAIL/m3.dat", kFromAnn); });
  for (const char* key : {"y", " ", "n", "q"}) s.harness.caller.Type(key);
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("Message sent to you by: Ann"), std::string::npos);
  EXPECT_EQ(s.TimesShown("main.ans"), 2);
  EXPECT_TRUE(Gone("MAIL/m3.dat"));
  EXPECT_TRUE(Gone("MAIL/m3.tmp"));
}

// The caller who hung up saw nothing: no default answer is taken and the
// messages wait in the reading copy.
TEST_F(MailTest, CarrierLostAtTheReplyQuestionKeepsTheUnansweredMessages) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_TRUE(Gone("MAIL/m3.dat"));
  EXPECT_EQ(s.Read("MAIL/m3.tmp"), kFromAnn + kBattleNote);
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m1.dat"));
  EXPECT_EQ(s.Players()[2].Online, 'N');
}

// The next visit goes on where this one stopped; the reading copy is not
// rewritten for the messages that are left.
TEST_F(MailTest, CarrierLostAtTheSecondMessageKeepsOnlyTheSecond) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"n"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Read("MAIL/m3.tmp"), kFromAnn + kBattleNote);

  GameSession next = NextVisit(s);
  next.Type({"n", "q"});
  EXPECT_EQ(next.Play(), 0);
  EXPECT_EQ(next.SeenText().find("Message sent to you by: Ann"), std::string::npos);
  EXPECT_EQ(next.TimesShown("message.ans"), 1);
  EXPECT_NE(next.SeenText().find("Message sent to you by: Bert"), std::string::npos);
  EXPECT_EQ(MailFiles(next), (std::map<std::string, std::string>{}));
}

// A message answered and replied to is done with, even if the caller
// hangs up at the pause after "Message sent!".
TEST_F(MailTest, CarrierLostAfterAReplyKeepsOnlyTheUnreadMessage) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"y", "Hello Ann\r", "\r", "\r"});
  EXPECT_EQ(s.Play(), 0);
  const std::string reply = s.Read("MAIL/m1.dat");
  EXPECT_NE(reply.find("Hello Ann"), std::string::npos);

  GameSession next = NextVisit(s);
  next.Type({"n", "q"});
  EXPECT_EQ(next.Play(), 0);
  EXPECT_EQ(next.TimesShown("message.ans"), 1);
  EXPECT_NE(next.SeenText().find("Message sent to you by: Bert"), std::string::npos);
  EXPECT_EQ(MailFiles(next), (std::map<std::string, std::string>{{"m1.dat", reply}}));
}

TEST_F(MailTest, AMessageCutShortIsShownAsFarAsItGoes) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + Message({"Bert", "2", "", "", "", "Half a mess"}));
  s.Type({"n", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.SeenText().find("Half a mess"), std::string::npos);
  EXPECT_TRUE(Gone("MAIL/m3.tmp"));
}

TEST_F(MailTest, NoReplyToASenderThatIsNotAPositiveNumber) {
  s.harness.dir.Write("MAIL/m3.dat", Message({"Ghost", "../x", "", "", "", "Boo", "", ""}) +
                                         Message({"Zero", "0", "", "", "", "Nil", "", ""}));
  s.Type({" ", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.SeenText().find("Reply to this message?"), std::string::npos);
  EXPECT_TRUE(Gone("MAIL/m3.tmp"));
}

TEST_F(MailTest, ABattleNoteIsAnsweredToItsSender) {
  s.harness.dir.Write("MAIL/m3.dat", kBattleNote);
  s.Type({"\r", "Rematch!\r", "tomorrow\r", "at dawn\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Read("MAIL/m2.dat"), Message({"Cara", "3", "Bert attacked you", "and lost.",
                                            "Well fought.", "Rematch!", "tomorrow", "at dawn"}));
}

TEST_F(MailTest, AnEmptyFirstReplyLineSendsNothingAndAsksNothing) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn);
  s.Type({"y", "\r", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m1.dat"));
  EXPECT_EQ(s.SeenText().find("Send this message?"), std::string::npos);
}

TEST_F(MailTest, SendingFindsPartOfANameInAnyCase) {
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Dee", "Deleted", 5),
                  Character("Bert", "Annabel", 2), Character("Cara", "Cara", 3)});
  s.Type({"s", "ANN\r", "n", "y", "Hi there\r", "second\r", "\r", "y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Read("MAIL/m2.dat"),
            Message({"Cara", "3", "    ", "    ", "    ", "Hi there", "second", "   "}));
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m1.dat"));
  EXPECT_NE(s.SeenText().find("Send a message to Ann? (Y/n)"), std::string::npos);
  EXPECT_NE(s.SeenText().find("Send this Message? (Y/n)"), std::string::npos);
  const LocalScreen sent = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(TrimTrailingBlanks(sent.RowText(8).substr(4)),
            "Enter up to 3 lines below - Blank line quits");
  EXPECT_EQ(sent.At(8, 5).attr.fg, 15);
  EXPECT_EQ(sent.At(8, 17).attr.fg, 14);  // the "3" in yellow
  EXPECT_EQ(TrimTrailingBlanks(sent.RowText(14).substr(4)), "Message sent!");
}

TEST_F(MailTest, SendingWithNoMatchOrEveryMatchDeclined) {
  s.Type({"s", "zed\r", " ", "s", "a\r", "n", "n", " ", "s", "cara\r", " ", "q"});
  EXPECT_EQ(s.Play(), 0);
  const std::string seen = s.SeenText();
  const size_t none = seen.find("No one found by that name");
  const size_t noneElse = seen.find("No one else found by that name");
  ASSERT_NE(none, std::string::npos);
  ASSERT_NE(noneElse, std::string::npos);
  EXPECT_LT(none, noneElse);
  // The own character is never offered.
  EXPECT_NE(seen.find("No one found by that name", noneElse), std::string::npos);
}

// "Send this Message?" has Enter as yes; a caller who hung up sends
// nothing.
TEST_F(MailTest, CarrierLostAtTheSendQuestionSendsNothing) {
  s.Type({"s", "ann\r", "y", "Hello\r", "\r"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_FALSE(s.harness.dir.Exists("MAIL/m1.dat"));
  EXPECT_EQ(s.Players()[2].Online, 'N');
}

TEST_F(MailTest, AMissingMailDirectoryEndsThroughTheErrorLogWhenSending) {
  std::filesystem::remove_all(s.harness.dir / "MAIL");
  s.Type({"s", "ann\r", "y", "Hello\r", "\r", "y"});
  EXPECT_EQ(s.Play(), 1);
  EXPECT_NE(s.Read("sagas.err").find("Sagas of Eld Error: ERROR #76 on 03-14-2026 at "),
            std::string::npos);
}

// The question before a message leaves its colour in the print settings;
// every header is yellow all the same.
TEST_F(MailTest, EveryMessageShowsInItsOwnColours) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"n", "n", "q"});
  EXPECT_EQ(s.Play(), 0);
  const LocalScreen first = s.ScreenBefore("message.ans", 2);
  const LocalScreen second = s.ScreenBefore("main.ans", 1);
  EXPECT_EQ(TextAt(second, 5, 23, 28), "Message sent to you by: Bert");
  for (const LocalScreen* shown : {&first, &second}) {
    EXPECT_EQ(shown->At(5, 23).attr.fg, 14);   // "Message sent to you by:"
    EXPECT_EQ(shown->At(12, 5).attr.fg, 14);   // the text
    EXPECT_EQ(shown->At(16, 11).attr.fg, 15);  // the question, past "Reply"
  }
}

std::string Messages(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += kFromAnn;
  return text;
}

// Few long messages, ten bytes short of the size limit.
std::string NearlyFullOfBytes() {
  const std::string line(900, 'q');
  const std::string long_ = Message({"Ann", "1", line, line, line, "x", "y", "z"});
  std::string text;
  while (text.size() + 2 * long_.size() < kMailboxByteLimit) text += long_;
  const size_t rest = static_cast<size_t>(kMailboxByteLimit) - 10 - text.size();
  const std::string shell = Message({"Ann", "1", "", "", "", "", "", ""});
  return text + Message({"Ann", "1", "", "", "", std::string(rest - shell.size(), 'f'), "", ""});
}

// A full mailbox takes no more messages and no replies; the sender is told
// and nothing is written. One message less, and it is sent.
TEST_F(MailTest, AFullMailboxTakesNothingAndTheSenderIsTold) {
  struct Case {
    const char* what;
    std::string box;
    bool sent;
  };
  const std::string longMessage = Message({"Ann", "1", std::string(900, 'q'), std::string(900, 'q'),
                                           std::string(900, 'q'), "x", "y", "z"});
  const Case cases[] = {
      {"a hundred messages", Messages(kMailboxMessageLimit), false},
      {"ninety-nine", Messages(kMailboxMessageLimit - 1), true},
      {"a few bytes short of the size limit", NearlyFullOfBytes(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession send{"Cara"};
    send.WritePlayers({Character("Ann", "Ann", 1), Character("Cara", "Cara", 3)});
    send.harness.dir.Write("MAIL/m1.dat", c.box);
    send.Type({"s", "ann\r", "y", "Hello\r", "\r", "y", " ", "q"});
    EXPECT_EQ(send.Play(), 0);
    const LocalScreen told = send.ScreenBefore("main.ans", 2);
    EXPECT_EQ(TrimTrailingBlanks(told.RowText(14).substr(4)),
              c.sent ? "Message sent!" : "That mailbox is full - nothing was sent!");
    EXPECT_EQ(send.Read("MAIL/m1.dat").size() > c.box.size(), c.sent);

    GameSession reply{"Cara"};
    reply.WritePlayers({Character("Ann", "Ann", 1), Character("Cara", "Cara", 3)});
    reply.harness.dir.Write("MAIL/m1.dat", c.box);
    reply.harness.dir.Write("MAIL/m3.dat", kFromAnn);
    reply.Type({"y", "Hello Ann\r", "\r", "\r", " ", "q"});
    EXPECT_EQ(reply.Play(), 0);
    EXPECT_EQ(TrimTrailingBlanks(reply.ScreenBefore("main.ans", 1).RowText(16).substr(4)),
              c.sent ? "Message sent!" : "That mailbox is full - nothing was sent!");
    EXPECT_EQ(reply.Read("MAIL/m1.dat").size() > c.box.size(), c.sent);
    EXPECT_EQ(MailFiles(reply).count("m3.tmp"), 0u);
  }
}

// A knight battle is stored, and its note too, however full the loser's
// mailbox is.
TEST_F(MailTest, ABattleNoteIsStoredInAFullMailbox) {
  auto ann = Character("Ann", "Ann", 1);
  auto cara = Character("Cara", "Cara", 3);
  cara.GearBonus = 100;  // every blow lands
  ann.GearBonus = 50;
  ann.Health = 90;
  s.WritePlayers({ann, Character("Bert", "Bert", 2), cara});
  const std::string full = Messages(kMailboxMessageLimit);
  s.harness.dir.Write("MAIL/m1.dat", full);
  s.harness.random.Then(60).Then(50);
  s.Type({"B", "ann\r", "Y", "A", "x"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Players()[0].Dead, 'Y');
  const std::string box = s.Read("MAIL/m1.dat");
  ASSERT_GT(box.size(), full.size());
  EXPECT_EQ(box.substr(full.size(), 11), "Cara\r\n 3 \r\n");
}

// What a node killed in the middle of a reply leaves behind, and what the
// next visit makes of it: the reply is in Ann's mail exactly once and the
// answered message is not shown again.
TEST_F(MailTest, AReplyCutOffByACrashIsSentExactlyOnce) {
  const std::string reply = Message({"Cara", "3", "Greetings, Cara!", "Meet me at the tavern.  ",
                                     "   ", "Hello Ann", "    ", "    "});
  const std::string earlier = kBattleNote;  // already in Ann's mailbox
  struct Case {
    const char* what;
    std::string held;      // the held mailbox as the crash left it
    const char* heldAs;    // its name, beside the hold, or "" for none
    std::string newBox;    // Ann's mailbox of today, when it is another file
    std::string expected;  // Ann's m1.dat after the visit, "-" for none
  };
  const Case cases[] = {
      {"before the append", earlier, "m1.dat", "", earlier + reply},
      {"after the append", earlier + reply, "m1.dat", "", earlier + reply},
      {"before the append, Ann has read hers since", earlier, "", "", reply},
      {"after the append, Ann has read hers since", earlier + reply, "", "", "-"},
      {"after the append, Ann reading hers, more for her", earlier + reply, "m1.tmp", kFromAnn,
       kFromAnn},
      {"before the append, Ann reading hers, more for her", earlier, "m1.tmp", kFromAnn,
       kFromAnn + reply},
      {"torn by a power cut", earlier + reply.substr(0, 10), "m1.dat", "", earlier + reply},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSession v{"Cara"};
    v.WritePlayers(
        {Character("Ann", "Ann", 1), Character("Bert", "Bert", 2), Character("Cara", "Cara", 3)});
    v.harness.dir.Write("MAIL/m3.tmp", kFromAnn + kBattleNote);
    v.harness.dir.Write("MAIL/m3.rp0", c.held);
    if (*c.heldAs)
      std::filesystem::create_hard_link(v.harness.dir / "MAIL/m3.rp0",
                                        v.harness.dir / "MAIL" / c.heldAs);
    if (!c.newBox.empty()) v.harness.dir.Write("MAIL/m1.dat", c.newBox);
    ReadingPlace place;
    place.sequence = 1;
    place.next = static_cast<int64_t>(kFromAnn.size());
    place.reply = PendingReply{1, 0, static_cast<int64_t>(earlier.size()), reply};
    const auto bytes = EncodeReadingPlace(place);
    std::string file(static_cast<size_t>(ReadingPlaceSlotOffset(place)), '\0');
    file.append(bytes.begin(), bytes.end());
    v.harness.dir.Write("MAIL/m3.pos", file);

    v.Type({"n", "q"});
    EXPECT_EQ(v.Play(), 0);
    EXPECT_EQ(v.TimesShown("message.ans"), 1);
    EXPECT_NE(v.SeenText().find("Message sent to you by: Bert"), std::string::npos);
    const auto files = MailFiles(v);
    if (std::string(c.expected) == "-") {
      EXPECT_EQ(files.count("m1.dat"), 0u);
    } else {
      ASSERT_EQ(files.count("m1.dat"), 1u);
      EXPECT_EQ(files.at("m1.dat"), c.expected);
    }
    for (const char* gone : {"m3.tmp", "m3.pos", "m3.rp0", "m3.rp1", "m3.dat"})
      EXPECT_EQ(files.count(gone), 0u) << gone;
  }
}

}  // namespace
}  // namespace soe::test
