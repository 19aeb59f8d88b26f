// DoorInput, WaitEnter and FlushInput against a scripted caller and sysop.

#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/framework/io_fixture.h"

namespace soe::test {
namespace {

using InputTest = IoTest;

// The game's hot key and line calls.
void HotKey(DoorSession& door) { door.DoorInput(1, 0, 0, 0, 1, "", 0, 0, 5, 10, 0); }
// The first argument is the longest answer, where 0 sets no character limit; the second is the
// wait limit, the fifth is 1 for a hot key, and the last turns the echo on. This call echoes in 14
// on 1 at row 5, column 1.
void Line(DoorSession& door, int maxLen) { door.DoorInput(maxLen, 0, 14, 1, 0, "", 0, 0, 5, 1, 1); }

size_t Count(const std::string& s, char c) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), c));
}

TEST_F(InputTest, HotKeyEndsWithTheFirstKeyAndALineEnd) {
  h.caller.Type("xy");
  HotKey(door);
  EXPECT_EQ(door.lineInput().answer(), "x");
  EXPECT_TRUE(sent().ends_with("\r\n"));
  EXPECT_EQ(door.output().cursorRow(), 6);
}

TEST_F(InputTest, SkipInputNewlineIsUsedOnce) {
  door.lineInput().SkipNextLineEnd();
  h.caller.Type("x");
  HotKey(door);
  EXPECT_EQ(sent().find("\r\n"), std::string::npos);
  EXPECT_EQ(door.lineInput().skipsLineEnd(), 0);
}

TEST_F(InputTest, TypedTextIsEchoedInItsColourOnBothScreens) {
  h.caller.Type("Bob\r");
  Line(door, 10);
  EXPECT_EQ(door.lineInput().answer(), "Bob");
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
    EXPECT_EQ(Cells(*screen, 5, 1, 4), "Bob ");
    EXPECT_EQ(screen->At(5, 2).attr, (Attribute{14, 1, false}));
  }
}

TEST_F(InputTest, SilentInputShowsNothing) {
  h.caller.Type("secret\r");
  door.DoorInput(10, 0, 7, 0, 0, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.lineInput().answer(), "secret");
  EXPECT_EQ(Cells(callerScreen(), 5, 1, 6), "      ");
}

TEST_F(InputTest, ThePromptIsPrintedWithCodesAndTypingFollowsIt) {
  h.caller.Type("Al\r");
  door.DoorInput(10, 0, 7, 0, 0, "}Name}: ", 11, 0, 3, 1, 1);
  // The braces are colour codes and take no cells: eight characters print as six, and the typed Al
  // follows at column 7. Name is in 15 between the codes and the colon is back in 11.
  EXPECT_EQ(Cells(callerScreen(), 3, 1, 9), "Name: Al ");
  EXPECT_EQ(callerScreen().At(3, 1).attr.fg, 15);
  EXPECT_EQ(callerScreen().At(3, 5).attr.fg, 11);
}

TEST_F(InputTest, ACharacterBeyondMaxLenRingsTheBellAndIsDropped) {
  h.caller.Type("abcd\r");
  Line(door, 3);
  EXPECT_EQ(door.lineInput().answer(), "abc");
  EXPECT_EQ(Count(sent(), '\a'), 1u);
  EXPECT_EQ(Cells(callerScreen(), 5, 1, 4), "abc ");
}

TEST_F(InputTest, BackspaceAndDeleteEraseTheLastCharacter) {
  // The literal is split because a hex escape takes every hex digit after it: joined, \x7f would
  // swallow the c and d.
  h.caller.Type(
      "\bab\b\x7f"
      "cd\r");
  Line(door, 10);
  // Two characters are erased, with two backspaces sent for each; a fifth would mean that the one
  // on the empty field was echoed too.
  EXPECT_EQ(door.lineInput().answer(), "cd");
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()})
    EXPECT_EQ(Cells(*screen, 5, 1, 3), "cd ");
  // The backspace on the empty field sent nothing.
  EXPECT_EQ(Count(sent(), '\b'), 4u);
}

// Silent input shows nothing, so its backspace erases nothing on either
// screen: the prompt before it stays whole (also the "Press <ENTER>" pause
// after a chat or a shell, which takes its keys silently).
TEST_F(InputTest, BackspaceInSilentInputLeavesThePromptAlone) {
  door.DoorPrint("Pass:", 15, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  const size_t before = sent().size();
  h.caller.Type("ab\b\b\bc\r");
  // Row and column 0 leave the input at the cursor, right after the prompt, where a stray erase
  // would eat into Pass:.
  door.DoorInput(10, 0, 7, 0, 0, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(door.lineInput().answer(), "c");
  EXPECT_EQ(sent().find('\b', before), std::string::npos);
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()})
    EXPECT_EQ(Cells(*screen, 5, 1, 6), "Pass: ");

  std::string pause;
  // Do runs between the keys, while the pause still waits, because row 23 is blanked once Enter
  // arrives. Three backspaces for two letters also try the empty field.
  h.caller.Type("xy\b\b\b").Do([&] { pause = callerScreen().RowText(23); }).Type("\r");
  door.WaitEnter();
  EXPECT_NE(pause.find(" Press <ENTER> to Continue "), std::string::npos) << pause;
}

TEST_F(InputTest, KeysThatAreNotCharactersAreIgnored) {
  h.caller.Type("\xe9\x01\t\x80z");
  HotKey(door);
  EXPECT_EQ(door.lineInput().answer(), "z");
}

// The resident driver's filter of "*" is not ours: callers type it for the
// colour prefixes, on a "/FD" link as on any other.
TEST_F(InputTest, AStarIsTypedEvenOnTheStandardIoLink) {
  CommandLine fossil;
  fossil.fossil = true;
  door.dropFile().TakeCommandLine(fossil);
  h.caller.Type("*}a\r");
  Line(door, 10);
  EXPECT_EQ(door.lineInput().answer(), "*}a");
}

TEST_F(InputTest, TheSysopTypesIntoTheSameFieldAndWinsASharedPass) {
  // Both keys are ready in the same pass and the sysop's is taken. The caller's C does not turn up
  // in the next input either, which answers hi.
  h.console.Press('L');
  h.caller.Type("C");
  HotKey(door);
  EXPECT_EQ(door.lineInput().answer(), "L");

  h.console.PressText("hi\r");
  Line(door, 10);
  EXPECT_EQ(door.lineInput().answer(), "hi");
  EXPECT_EQ(Cells(callerScreen(), 5, 1, 2), "hi");
}

// Terminal sequences a caller's keys and reports send: none is typing.
const std::vector<std::string> kSequences = {
    "\x1b[A",    "\x1b[24;80R", "\x1bOP", "\x1b[15~",   "\x1b[[E",
    "\x1b[1;5C", "\x1bx",       "\x1b(B", "\x1b[?1;2c",
};

TEST_F(InputTest, CallerEscapeSequencesAreConsumedWhole) {
  for (const std::string& seq : kSequences) {
    // The ok follows at once, so taking one byte too few or too many of the sequence shows up in
    // the answer.
    h.caller.Type(seq + "ok\r");
    Line(door, 20);
    EXPECT_EQ(door.lineInput().answer(), "ok") << seq.substr(1);
  }
}

TEST_F(InputTest, AnEscapeSequenceSplitAcrossPacketsIsStillConsumed) {
  for (const std::string& seq : kSequences) {
    for (size_t split = 1; split < seq.size(); ++split) {
      // Each Type is a packet of its own, so the place in the sequence must be kept between reads.
      // ESC [ A is tried as ESC then [A, and as ESC [ then A.
      h.caller.Type(seq.substr(0, split)).Type(seq.substr(split) + "ok\r");
      Line(door, 20);
      EXPECT_EQ(door.lineInput().answer(), "ok") << seq.substr(1) << " split at " << split;
    }
  }
}

TEST_F(InputTest, AKeyTypedLongAfterALoneEscapeIsTyped) {
  // ESC followed by a letter is itself a sequence, as in the list above, so the two-second gap is
  // what makes the y a typed key.
  h.caller.Type("\x1b").Type("y", 2);
  HotKey(door);
  EXPECT_EQ(door.lineInput().answer(), "y");
  h.caller.Type("\x1b\r");  // ESC then Enter: the Enter counts
  Line(door, 5);
  EXPECT_EQ(door.lineInput().answer(), "");
}

TEST_F(InputTest, CallerFunctionKeysAreNeverSysopKeys) {
  const int16_t adjust = door.accounts().sysopTimeAdjust();
  // F5, F8 and F10 of xterm, the VT220 and the Linux console, then the
  // arrows the sysop uses for time.
  h.caller.Type(
      "\x1b[15~\x1b[19~\x1b[21~\x1b[[E\x1b[19~\x1bOS\x1b[A\x1b[B\x1b[H"
      "done\r");
  const int status = RunToExit([&] { Line(door, 20); });
  EXPECT_EQ(status, -1);  // no hang-up
  EXPECT_EQ(door.lineInput().answer(), "done");
  EXPECT_EQ(h.console.shells(), 0);
  EXPECT_EQ(door.sysopConsole().chatActive(), 0);
  EXPECT_EQ(sent().find("CHAT"), std::string::npos);
  EXPECT_FALSE(h.caller.closed());
  EXPECT_EQ(door.accounts().sysopTimeAdjust(), adjust);
}

TEST_F(InputTest, SysopFunctionKeysAreCarriedOut) {
  h.console.Press(key::kUp).Press(key::kUp).PressText("\r");
  Line(door, 5);
  EXPECT_EQ(door.accounts().sysopTimeAdjust(), -10);
}

TEST_F(InputTest, LocalEscapeEndsOnlyAChatInput) {
  h.console.Press(key::kEscape).PressText("a\r");
  Line(door, 5);
  EXPECT_EQ(door.lineInput().answer(), "a");

  door.sysopConsole().SetChatActive(true);
  h.caller.ClearReceived();
  h.caller.Type("\x1b");  // the caller cannot end a chat
  h.console.Press('h', 1).Press(key::kEscape);
  door.DoorInput(0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
  // The answer is the bare ESC, without the h typed before it, and no line end is sent.
  EXPECT_EQ(door.lineInput().answer(), "\x1b");
  EXPECT_EQ(sent().find("\r\n"), std::string::npos);
}

// Fifteen words of five characters make 75; with abcd the row reaches 79, which is where a line
// wraps. The space after the last word is the break, so abcd moves to the next row.
const std::string kWords = [] {
  std::string s;
  for (int i = 0; i < 15; ++i) s += "word ";
  return s;
}();

TEST_F(InputTest, ALongLineWrapsAtItsLastSpace) {
  h.caller.Type(kWords + "abcd\r");
  Line(door, 0);
  EXPECT_EQ(door.lineInput().answer(), kWords + "abcd");
  for (const LocalScreen* screen : {&callerScreen(), &localScreen()}) {
    EXPECT_EQ(screen->RowText(5), kWords + std::string(5, ' '));
    EXPECT_EQ(Cells(*screen, 6, 1, 5), "abcd ");
  }
}

TEST_F(InputTest, BackspaceBringsAWrappedLineBack) {
  // Four of the six backspaces erase abcd on row 6. The other two take away just one character,
  // the space, so 74 are left and the ! lands in column 75.
  h.caller.Type(kWords + "abcd" + std::string(6, '\b') + "!\r");
  Line(door, 0);
  EXPECT_EQ(door.lineInput().answer(), kWords.substr(0, 74) + "!");
  EXPECT_EQ(Cells(callerScreen(), 5, 70, 7), " word! ");
  EXPECT_EQ(Cells(callerScreen(), 6, 1, 5), "     ");
}

TEST_F(InputTest, AWordWithoutSpacesStaysInColumn80) {
  // With no space there is nowhere to break, so characters 81 to 85 stay on column 80 while the
  // answer keeps all 85.
  h.caller.Type(std::string(85, 'x') + "\r");
  Line(door, 0);
  EXPECT_EQ(door.lineInput().answer(), std::string(85, 'x'));
  EXPECT_EQ(callerScreen().RowText(5), std::string(80, 'x'));
  EXPECT_EQ(callerScreen().RowText(6), std::string(80, ' '));
}

TEST_F(InputTest, ATwentyFirstWrappedLineEndsTheInputAsEnter) {
  // In this text a line fills at 79 characters ending in a letter, so the break leaves 78 and
  // carries one a down. The input ends after 20 * 78 + 79 = 1639 of the 2000 characters, with no
  // Enter typed.
  std::string typed;
  for (int i = 0; i < 1000; ++i) typed += "a ";
  h.caller.Type(typed);
  door.DoorInput(0, 0, 7, 0, 0, "", 0, 0, 1, 1, 1);
  // Twenty lines of 78 wrapped, and the 79 of the line that did not wrap.
  EXPECT_EQ(door.lineInput().answer(), typed.substr(0, 20 * 78 + 79));
  EXPECT_TRUE(sent().ends_with("\r\n"));
}

TEST_F(InputTest, WaitLimitGivesUpWithMinusOneAndNoLineEnd) {
  h.caller.Type("a", 5);  // a key in between does not restart the wait
  // A limit of -10 gives up at 11 seconds, once more than 10 have passed, although the a arrived
  // at 5.
  door.DoorInput(5, -10, 7, 0, 0, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.lineInput().answer(), "-1");
  EXPECT_NEAR(Elapsed(), 11, 0.01);
  EXPECT_EQ(sent().find("\r\n"), std::string::npos);
}

TEST_F(InputTest, WaitingSleepsUntilSomethingIsDueInsteadOfPolling) {
  door.DoorInput(1, 30, 7, 0, 1, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.lineInput().answer(), "-1");
  EXPECT_NEAR(Elapsed(), 31, 0.01);
  // Drawn after the first pass and after the status line's mark of
  // 10:00:30; the pass at the limit ends the input. Nothing in between.
  EXPECT_EQ(h.console.presents(), 2);
}

TEST_F(InputTest, TheStatusLineIsRedrawnAtThirtySecondMarks) {
  h.clock.SetWall({2026, 3, 14, 10, 0, 1, 0});
  door.accounts().SetMinutesLeftNow(50);  // as of an older redraw
  // A limit of 20 ends after 21 seconds, so the first input runs from 10:00:01 to 10:00:22 and the
  // second to 10:00:43. The 50 is a marker that a redraw replaces with 60.
  door.DoorInput(1, 20, 7, 0, 1, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.accounts().minutesLeftNow(), 50);  // no mark passed
  door.DoorInput(1, 20, 7, 0, 1, "", 0, 0, 5, 1, 0);
  EXPECT_EQ(door.accounts().minutesLeftNow(), 60);  // 10:00:30 passed
}

TEST_F(InputTest, WaitEnterOnRow23ShowsThePromptCentredThenBlanksIt) {
  door.DoorPrint(std::string(80, 'x'), 7, 0, 0, 0, 22, 1, 0, 0, 0, 0);
  door.output().SetCursorRow(23);
  door.output().SetCursorCol(5);
  h.caller.Type("xyz\r");
  door.WaitEnter();
  EXPECT_NE(sent().find("\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER"),
            std::string::npos);
  EXPECT_EQ(callerScreen().RowText(23), std::string(80, ' '));
  EXPECT_EQ(localScreen().RowText(23), std::string(80, ' '));
  EXPECT_EQ(door.output().cursorRow(), 23);
  EXPECT_EQ(door.output().cursorCol(), 1);
  EXPECT_EQ(door.lineInput().skipsLineEnd(), 0);
}

TEST_F(InputTest, WaitEnterPutsTheCursorBackWhereItWas) {
  door.DoorPrint("keep", 7, 0, 0, 0, 10, 3, 0, 0, 0, 0);
  h.caller.Type("\r");
  door.WaitEnter();
  EXPECT_EQ(door.output().cursorRow(), 10);
  EXPECT_EQ(door.output().cursorCol(), 7);
  EXPECT_EQ(Cells(callerScreen(), 10, 3, 4), "keep");
  EXPECT_EQ(sent().find("\r\n"), std::string::npos);
}

TEST_F(InputTest, WaitEnterWithoutAnsiPrintsThePromptOnANewLine) {
  door.user().ansiOn = false;
  door.output().SetCursorRow(10);
  h.caller.Type("\r");
  door.WaitEnter();
  // Comparing all that was sent shows that nothing follows the prompt: without ANSI it is neither
  // coloured nor blanked.
  EXPECT_EQ(sent(), "\r\n" + std::string(27, ' ') + " Press <ENTER> to Continue ");
}

TEST_F(InputTest, FlushInputDiscardsTheChosenSide) {
  InputSource* sources[] = {door.link(), &h.console};
  auto deliver = [&] { h.clock.WaitForInput(sources, 0); };
  h.caller.Type("abc");
  h.console.Press('k');
  deliver();
  // 2 empties the console, 1 the caller's link and 0 both.
  door.FlushInput(2);
  EXPECT_EQ(h.console.ReadKey(), 0);
  EXPECT_TRUE(door.link()->SerialCharWaiting());
  door.FlushInput(1);
  EXPECT_FALSE(door.link()->SerialCharWaiting());

  h.caller.Type("d");
  h.console.Press('m');
  deliver();
  deliver();
  door.FlushInput(0);
  EXPECT_FALSE(door.link()->SerialCharWaiting());
  EXPECT_EQ(h.console.ReadKey(), 0);
}

TEST_F(InputTest, FlushingMidSequenceForgetsTheSequence) {
  // The sequence is cut off and the input gives up on its limit of 2. If the flush kept the place
  // in it, the 4 would continue ESC [ 2 and be swallowed.
  h.caller.Type("\x1b[2");
  door.DoorInput(5, 2, 7, 0, 0, "", 0, 0, 5, 1, 1);
  ASSERT_EQ(door.lineInput().answer(), "-1");
  door.FlushInput(1);
  h.caller.Type("4\r");
  Line(door, 5);
  EXPECT_EQ(door.lineInput().answer(), "4");
}

}  // namespace
}  // namespace soe::test
