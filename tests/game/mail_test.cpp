// Player mail as whole sessions: reading, replying, sending, and the
// mailbox files left behind.

#include <gtest/gtest.h>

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

TEST_F(MailTest, CarrierLostAtTheSecondMessageKeepsOnlyTheSecond) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"n"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(s.Read("MAIL/m3.tmp"), kBattleNote);
}

// A message answered and replied to is done with, even if the caller
// hangs up at the pause after "Message sent!".
TEST_F(MailTest, CarrierLostAfterAReplyKeepsOnlyTheUnreadMessage) {
  s.harness.dir.Write("MAIL/m3.dat", kFromAnn + kBattleNote);
  s.Type({"y", "Hello Ann\r", "\r", "\r"});
  EXPECT_EQ(s.Play(), 0);
  EXPECT_NE(s.Read("MAIL/m1.dat").find("Hello Ann"), std::string::npos);
  EXPECT_EQ(s.Read("MAIL/m3.tmp"), kBattleNote);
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

}  // namespace
}  // namespace soe::test
