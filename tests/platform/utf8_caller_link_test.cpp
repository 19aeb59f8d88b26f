/*
 * Checks the CP437 to UTF-8 translation, the link that applies it and the rule that picks a link.
 * The translation is compared with expected strings, and then sent all 256 byte values and decoded
 * back. The link is wrapped around a scripted one to see what reaches it. The last tests read
 * SOE_CHARSET from a made-up environment and look at which link object comes out.
 */
#include "platform/utf8_caller_link.h"

#include <gtest/gtest.h>

#include "platform/caller_charset.h"
#include "platform/cp437.h"
#include "tests/support/scripted_link.h"
#include "tests/support/utf8_terminal.h"

namespace soe {
namespace {

TEST(Utf8CallerLink, TranslatesGlyphsAndKeepsTerminalControls) {
  const struct {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"Sagas of Eld", "Sagas of Eld"},
      {"\x82", "\u00E9"},                      // é, two bytes
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // a frame's top, three bytes each
      {"\xDB\xB0\xFE", "\u2588\u2591\u25A0"},  // blocks and shades
      {"\x10\x11\x7F", "\u25BA\u25C4\u2302"},  // PC glyphs below 32 and at 127
      {"\xFF", "\u00A0"},                      // never a telnet IAC byte
      {"\r\n\b \b\a\t\f", "\r\n\b \b\a\t\f"},  // controls the terminal obeys
      {std::string("\0", 1), std::string("\0", 1)},
      {"\x1b[1;31m\x1b[12;40H\x1b[2J\x1b[K\x1b[6n", "\x1b[1;31m\x1b[12;40H\x1b[2J\x1b[K\x1b[6n"},
      {"\x1b[0;1;33m\xB3 Gold \xB3", "\x1b[0;1;33m\u2502 Gold \u2502"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ForUtf8Terminal(c.cp437), c.utf8) << c.cp437;
}

TEST(Utf8CallerLink, EveryByteShowsAsThePcShowsIt) {
  // Through the translation and a UTF-8 terminal, each byte comes back as
  // itself: nothing is lost, merged or left half-sent.
  std::string all;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  test::Utf8TerminalDecoder terminal;
  EXPECT_EQ(terminal.Decode(Cp437ForUtf8Terminal(all)), all);
}

TEST(Utf8CallerLink, SendsTranslatedAndForwardsTheRest) {
  auto borrowed = std::make_unique<test::ScriptedLink>();
  // Taken before the move below: the link then owns the scripted one, so this reference holds only
  // while the link lives.
  test::ScriptedLink& inner = *borrowed;
  inner.SetHangUpWhenDone(false);
  inner.Type("yn");
  inner.DeliverScripted(0);
  Utf8CallerLink link(std::move(borrowed));

  // The cursor sequence must pass byte for byte, while each \xC4 grows into the three bytes of
  // U+2500.
  link.SerialSend("\x1b[5;10H\xC4\xC4");
  EXPECT_EQ(inner.received(), "\x1b[5;10H\u2500\u2500");
  EXPECT_TRUE(link.SerialCharWaiting());
  EXPECT_EQ(link.SerialReceive(), 'y');
  link.SetSendStallLimit(240);
  EXPECT_EQ(inner.stallLimit(), 240);
  link.SerialClose();
  EXPECT_TRUE(inner.closed());
}

TEST(CallerCharset, ChosenBySoeCharset) {
  const struct {
    const char* value;  // nullptr: unset
    CallerCharset charset;
  } cases[] = {
      {nullptr, CallerCharset::kCp437}, {"", CallerCharset::kCp437},
      {"cp437", CallerCharset::kCp437}, {"latin1", CallerCharset::kCp437},
      {"utf8", CallerCharset::kUtf8},   {"UTF-8", CallerCharset::kUtf8},
      {" Utf8 ", CallerCharset::kUtf8}, {"utf16", CallerCharset::kCp437},
  };
  // Case and surrounding blanks do not matter, so " Utf8 " selects UTF-8; unset, empty and unknown
  // values fall back to CP437.
  for (const auto& c : cases) {
    MapEnvironment environment;
    if (c.value != nullptr) environment.Set("SOE_CHARSET", c.value);
    EXPECT_EQ(CallerCharsetFrom(environment), c.charset) << (c.value ? c.value : "(unset)");
  }
}

TEST(CallerCharset, Cp437KeepsTheLinkAsItIs) {
  auto link = std::make_unique<test::ScriptedLink>();
  CallerLink* const raw = link.get();
  EXPECT_EQ(LinkForCharset(std::move(link), CallerCharset::kCp437).get(), raw);
  // No link in means no link out, even for UTF-8, so a caller can still test the result for null.
  EXPECT_EQ(LinkForCharset(nullptr, CallerCharset::kUtf8), nullptr);
  EXPECT_NE(dynamic_cast<Utf8CallerLink*>(
                LinkForCharset(std::make_unique<test::ScriptedLink>(), CallerCharset::kUtf8).get()),
            nullptr);
}

}  // namespace
}  // namespace soe
