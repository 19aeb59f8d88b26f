/*
 * Feeds terminal byte sequences to KeyDecoder and checks the key codes that come out. Each table
 * case runs once for every place its bytes can be cut in two, so the result may not depend on how
 * the input arrives in pieces. Decode builds a fresh decoder for each cut, feeds both pieces, ends
 * the wait if the case asks for it, and drains the keys. Separate tests cover Pending and Expire
 * between feeds, and a long pseudo-random run through one decoder.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"

namespace soe {
namespace {

struct Case {
  const char* name;
  std::string bytes;
  std::vector<int> keys;  // after the bytes and, when `expire`, the wait
  bool expire = false;
};

std::vector<int> Drain(KeyDecoder& decoder) {
  std::vector<int> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

std::vector<int> Decode(const Case& c, size_t split) {
  KeyDecoder decoder;
  decoder.Feed(std::string_view(c.bytes).substr(0, split));
  decoder.Feed(std::string_view(c.bytes).substr(split));
  // The wait ends only after both pieces, so a cut alone must not act as a timeout: ESC in one
  // feed and "[A" in the next is still the up arrow.
  if (c.expire) decoder.Expire();
  return Drain(decoder);
}

const std::vector<Case>& Cases() {
  // An ESC that another ESC follows becomes a key at once, and the second stays pending until the
  // wait ends. When the wait ends, ESC with a bare "[" or "O" comes out as two keys, but once a
  // parameter has arrived, as in ESC [ 1, the whole sequence is dropped. The NUL case gives its
  // length because a plain literal would end at the NUL.
  static const std::vector<Case> cases = {
      {"OrdinaryKeysAreTheirCharacters", "aZ5 \x01\xe9", {'a', 'Z', '5', ' ', 1, 0xe9}},
      {"EnterFromCrOrLf", "\r\n", {key::kEnter, key::kEnter}},
      {"BackspaceFromDelOrBs", "\x7f\b", {key::kBackspace, key::kBackspace}},
      {"NulIsNoKey", std::string("a\0b", 3), {'a', 'b'}},
      {"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key::kUp, key::kDown, key::kRight, key::kLeft}},
      {"Ss3Arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {key::kUp, key::kDown, key::kRight, key::kLeft}},
      {"ModifiedArrowIsTheArrow", "\x1b[1;5A", {key::kUp}},
      {"HomeInEveryForm",
       "\x1b[H\x1bOH\x1b[1~\x1b[7~",
       {key::kHome, key::kHome, key::kHome, key::kHome}},
      {"F3AndF4InEveryForm",
       "\x1bOR\x1b[13~\x1b[[C\x1bOS\x1b[14~\x1b[[D",
       {key::kF3, key::kF3, key::kF3, key::kF4, key::kF4, key::kF4}},
      {"F5ToF10",
       "\x1b[15~\x1b[[E\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {key::kF5, key::kF5, key::kF7, key::kF8, key::kF9, key::kF10}},
      {"AltXAndAltN", "\x1bx\x1bX\x1bn\x1bN", {key::kAltX, key::kAltX, key::kAltN, key::kAltN}},
      {"LoneEscAfterTheWait", "\x1b", {key::kEscape}, true},
      {"NoKeyBeforeTheWaitEnds", "\x1b", {}},
      {"EscEscIsOneEscAndAPendingOne", "\x1b\x1b", {key::kEscape, key::kEscape}, true},
      {"EscBeforeAnotherKey", "\x1bq", {key::kEscape, 'q'}},
      {"EscBeforeEnter", "\x1b\r", {key::kEscape, key::kEnter}},
      {"EscBracketAloneIsEscAndBracket", "\x1b[", {key::kEscape, '['}, true},
      {"EscOAloneIsEscAndO", "\x1bO", {key::kEscape, 'O'}, true},
      {"CutShortSequenceIsDropped", "\x1b[1", {}, true},
      {"UnknownSequencesAreDropped", "\x1b[5~\x1b[99~\x1b[Z\x1bOP\x1b[[A\x1b[?1;2c", {}},
      {"OverlongParametersAreDropped", "\x1b[" + std::string(200, '1') + "~a", {'a'}},
      {"ControlByteEndsASequence", "\x1b[1\rx", {key::kEnter, 'x'}},
      {"KeysAroundSequences", "a\x1b[Ab\x1b[19~c", {'a', key::kUp, 'b', key::kF8, 'c'}},
  };
  return cases;
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyDecoderCase : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderCase, DecodesTheSameWhereverTheBytesAreSplit) {
  const Case& c = GetParam();
  // Both ends are included, so an empty feed before or after the bytes must change nothing.
  for (size_t split = 0; split <= c.bytes.size(); ++split) {
    ASSERT_EQ(Decode(c, split), c.keys) << "split at " << split;
  }
}

// The case name becomes part of the test name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderCase, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(KeyDecoder, WaitBetweenEscAndLetterGivesEscThenTheLetter) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.Pending());
  // Without this call the x would join the ESC and decode as Alt-X.
  decoder.Expire();
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("x");
  EXPECT_EQ(Drain(decoder), (std::vector<int>{key::kEscape, 'x'}));
}

TEST(KeyDecoder, PendingOnlyInsideASequence) {
  KeyDecoder decoder;
  decoder.Feed("ab");
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("\x1b[1");
  EXPECT_TRUE(decoder.Pending());
  // Completes the parameter begun in the last feed: 1 and 5 make 15, which is F5.
  decoder.Feed("5~");
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(Drain(decoder), (std::vector<int>{'a', 'b', key::kF5}));
  // Zero means that no key is waiting, which is why Drain asks HasKey first.
  EXPECT_EQ(decoder.TakeKey(), 0);
}

}  // namespace
}  // namespace soe

namespace soe {
namespace {

// Arbitrary bytes, heavy in escapes: every key that comes out is a
// character or one of the known PC codes, and the wait always ends a
// pending sequence.
TEST(KeyDecoder, ArbitraryBytesGiveOnlyKnownKeys) {
  // Enter, Backspace and Escape are missing here because the range 1 to 255 below admits them.
  const std::vector<int> extended = {key::kHome, key::kUp,  key::kLeft, key::kRight, key::kDown,
                                     key::kF3,   key::kF4,  key::kF5,   key::kF7,    key::kF8,
                                     key::kF9,   key::kF10, key::kAltX, key::kAltN};
  KeyDecoder decoder;
  // The fixed seed makes a failure repeatable. It must not be zero, since the shifts and XORs
  // would then give zero for ever.
  uint32_t state = 88172645u;
  const std::string alphabet = "\x1b[O~;0123456789ABCDEHRSxn\r\x7f";
  for (int i = 0; i < 100000; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const char byte =
        state % 5 == 0 ? static_cast<char>(state >> 8) : alphabet[(state >> 8) % alphabet.size()];
    decoder.Feed(std::string_view(&byte, 1));
    if (state % 7 == 0) {
      decoder.Expire();
      ASSERT_FALSE(decoder.Pending());
    }
    while (decoder.HasKey()) {
      const int code = decoder.TakeKey();
      // Zero fails both tests, so a NUL byte that came out as a key would be caught.
      const bool known = (code >= 1 && code <= 255) ||
                         std::find(extended.begin(), extended.end(), code) != extended.end();
      ASSERT_TRUE(known) << code;
    }
  }
}

}  // namespace
}  // namespace soe
