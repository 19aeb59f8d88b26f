// A caller whose terminal speaks UTF-8 (SOE_CHARSET=utf8) sees what a
// CP437 terminal shows, and the door keeps the same bookkeeping.

#include <gtest/gtest.h>

#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

// A framed label in colour: the PC's double frame, a block and an accent.
const std::string kFramedPicture =
    "\x1b[2J\x1b[1;1H\x1b[1;33;44m\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
    "\xBA\xDB Caf\x82\xBA\r\n"
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC\x1b[0m";

void StartCaller(SessionHarness& h, const char* charset) {
  if (charset != nullptr) h.environment.Set("SOE_CHARSET", charset);
  h.caller.SetUtf8Terminal(charset != nullptr);
  StartDoorSysSession(h);
  // As the game does after start-up.
  h.door->user().ansiOn = h.door->user().colorOn = true;
  h.caller.ClearReceived();
}

TEST(Utf8Caller, PrintedTextArrivesAsUtf8WithTheSameSequences) {
  SessionHarness cp437;
  StartCaller(cp437, nullptr);
  SessionHarness utf8;
  StartCaller(utf8, "utf8");
  for (SessionHarness* h : {&cp437, &utf8})
    h->door->DoorPrint("\xB3 Sir Caf\x82 \xB3", 14, 1, 0, 0, 5, 10, 0, 0, 0, 0);

  std::string expected;
  for (char c : cp437.caller.received())
    expected += c == '\xB3' ? "\u2502" : c == '\x82' ? "\u00E9" : std::string(1, c);
  EXPECT_NE(expected.find("\x1b[5;10f"), std::string::npos);
  EXPECT_EQ(utf8.caller.received(), expected);
  EXPECT_EQ(utf8.caller.screen().RowText(5).substr(9, 12), "\xB3 Sir Caf\x82 \xB3");
  EXPECT_EQ(utf8.caller.screen().At(5, 10).attr, (Attribute{14, 1, false}));
  // The door counts the characters shown, not the bytes sent.
  EXPECT_EQ(utf8.door->output().cursorCol(), cp437.door->output().cursorCol());
  EXPECT_EQ(utf8.door->output().cursorCol(), 10 + 12);
}

TEST(Utf8Caller, AScreenFileLooksOnTheCallersScreenAsOnTheLocalOne) {
  SessionHarness h;
  StartCaller(h, "UTF-8");
  h.dir.Write("ANSI/frame.ans", kFramedPicture + "\x1a" + "SAUCE\xC4");
  h.door->ShowFile("ANSI/frame.ans", 0, 1);

  EXPECT_NE(h.caller.received().find("\u2554\u2550\u2550"), std::string::npos);
  EXPECT_EQ(h.caller.received().find('\xC9'), std::string::npos);
  const LocalScreen& caller = h.caller.screen();
  const LocalScreen& local = h.door->screen();
  for (int row = 1; row <= 3; ++row)
    for (int col = 1; col <= 8; ++col)
      EXPECT_EQ(caller.At(row, col), local.At(row, col)) << row << "," << col;
  EXPECT_EQ(caller.RowText(2).substr(0, 8), "\xBA\xDB Caf\x82\xBA");
  EXPECT_EQ(caller.At(2, 2).attr, (Attribute{14, 1, false}));
  EXPECT_EQ(caller.CursorRow(), local.CursorRow());
  EXPECT_EQ(caller.CursorCol(), local.CursorCol());
}

TEST(Utf8Caller, Cp437StaysTheDefault) {
  SessionHarness h;
  StartCaller(h, nullptr);
  h.dir.Write("frame.ans", kFramedPicture);
  h.door->ShowFile("frame.ans", 0, 1);
  EXPECT_EQ(h.caller.received(), kFramedPicture);
}

}  // namespace
}  // namespace soe::test
