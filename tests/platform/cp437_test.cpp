/*
 * Checks the translation of code page 437 bytes to Unicode in three ways: chosen bytes against
 * known glyphs, all 256 bytes through a strict decoder, and one whole string. The decoder links
 * the two functions under test: what AppendUtf8ForCp437 writes must decode to what UnicodeForCp437
 * gives.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace soe {
namespace {

TEST(Cp437, ShowsThePcGlyphs) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0, " "},        {1, "\u263A"},   {3, "\u2665"},   {24, "\u2191"},  {25, "\u2193"},
      {26, "\u2192"},  {27, "\u2190"},  {31, "\u25BC"},  {'A', "A"},      {'~', "~"},
      {127, "\u2302"}, {128, "\u00C7"}, {176, "\u2591"}, {179, "\u2502"}, {196, "\u2500"},
      {205, "\u2550"}, {213, "\u2552"}, {219, "\u2588"}, {225, "\u00DF"}, {254, "\u25A0"},
      {255, "\u00A0"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendUtf8ForCp437(out, c.byte);
    EXPECT_EQ(out, c.utf8) << "byte " << int(c.byte);
  }
}

// Decodes one UTF-8 sequence, checking its form strictly.
char32_t DecodeUtf8(const std::string& s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  // Lead bytes 0xC0 and 0xC1 are refused because they could only encode values below 0x80, which
  // belong in one byte.
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80 && b(0) >= 0xC2)
    return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    const char32_t cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    // A smaller value in three bytes is an overlong form and falls through to the failure value.
    if (cp >= 0x800) return cp;
  }
  return 0xFFFFFFFF;
}

TEST(Cp437, EveryByteIsWellFormedUtf8OfItsOwnGlyph) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    std::string out;
    AppendUtf8ForCp437(out, static_cast<unsigned char>(byte));
    const char32_t cp = DecodeUtf8(out);
    EXPECT_EQ(cp, UnicodeForCp437(static_cast<unsigned char>(byte))) << "byte " << byte;
    // Byte 0 shows as a space, as the table above has it, so counting it would make the space at
    // 32 a repeat.
    if (byte != 0) {
      EXPECT_TRUE(seen.insert(cp).second) << "byte " << byte << " repeats a glyph";
    }
  }
}

TEST(Cp437, TranslatesWholeTexts) {
  EXPECT_EQ(Cp437ToUtf8("\xc9\xcd\xbb ok"), "\u2554\u2550\u2557 ok");
}

}  // namespace
}  // namespace soe
