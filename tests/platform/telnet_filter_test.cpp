/*
 * Feeds telnet streams to the filter and checks its two outputs: the caller's data with the
 * commands taken out, and the replies owed to the other side. Feed appends to both strings, so the
 * results of successive calls add up. The filter keeps its place between calls, which is why a
 * stream must give the same result however it is cut. Further tests cover what it remembers of the
 * negotiation and the escaping of output.
 */
#include "platform/telnet_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace soe {
namespace {

// Readable bytes: IAC and the negotiation words spelled out.
const std::string IAC = "\xFF", DONT = "\xFE", DO = "\xFD", WONT = "\xFC", WILL = "\xFB",
                  SB = "\xFA", SE = "\xF0", NOP = "\xF1", AYT = "\xF6", GA = "\xF9";
const std::string ECHO_ = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1F";
// Built by count, since a literal holding just a zero byte would convert to an empty string.
const std::string NUL(1, '\0');

struct Case {
  const char* name;
  std::string in, data, replies;
};

// The offer is out before a case is fed, so DO ECHO_ counts as acceptance and gets no reply. In CR
// CR LF CR the first CR stands alone, the second takes the LF with it and the last ends the input,
// which leaves three. A command between CR and LF breaks the pair, so there the LF is kept.
const Case kCases[] = {
    {"plain text", "hello", "hello", ""},
    {"escaped 0xFF", "a" + IAC + IAC + "b",
     "a\xFF"
     "b",
     ""},
    {"CR NUL is CR", "x\r" + NUL + "y", "x\ry", ""},
    {"CR LF is CR", "x\r\ny", "x\ry", ""},
    {"lone CR and CR CR", "\r\r\n\r", "\r\r\r", ""},
    {"LF alone stays", "a\nb", "a\nb", ""},
    {"commands vanish", IAC + NOP + "a" + IAC + AYT + IAC + GA + "b", "ab", ""},
    {"our offers accepted quietly", IAC + DO + ECHO_ + IAC + DO + SGA, "", ""},
    {"our offer refused", IAC + DONT + ECHO_ + "k", "k", ""},
    {"option we lack refused", IAC + DO + TTYPE, "", IAC + WONT + TTYPE},
    {"their echo declined", IAC + WILL + ECHO_, "", IAC + DONT + ECHO_},
    {"their window size declined", IAC + WILL + NAWS + "z", "z", IAC + DONT + NAWS},
    {"their go-ahead suppression accepted once", IAC + WILL + SGA + IAC + WILL + SGA, "",
     IAC + DO + SGA},
    {"their wont of something never agreed", IAC + WONT + NAWS, "", ""},
    {"subnegotiation consumed with escaped IAC inside",
     "a" + IAC + SB + NAWS + NUL + "P" + IAC + IAC + NUL + "\x18" + IAC + SE + "b", "ab", ""},
    {"CR then command then LF stays data", "\r" + IAC + NOP + "\n", "\r\n", ""},
    {"CR then IAC IAC", "\r" + IAC + IAC, "\r\xFF", ""},
};

struct Result {
  std::string data, replies;
};

// Cuts must not fall and must stay within the input, since `cut - from` is unsigned. With x CR LF
// y cut at 2, the first piece ends in CR, and the filter has to remember it to drop the LF that
// opens the second. The offer itself is not added to the replies.
Result FeedInPieces(const std::string& in, std::initializer_list<size_t> cuts) {
  TelnetFilter filter;
  filter.OpeningOffer();
  Result r;
  size_t from = 0;
  for (size_t cut : cuts) {
    filter.Feed(std::string_view(in).substr(from, cut - from), r.data, r.replies);
    from = cut;
  }
  filter.Feed(std::string_view(in).substr(from), r.data, r.replies);
  return r;
}

TEST(TelnetFilter, EachCaseWholeSplitAtEveryByteAndByteByByte) {
  for (const Case& c : kCases) {
    // Cuts at 0 and at the full size feed one empty piece, which must change nothing.
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      const Result r = FeedInPieces(c.in, {cut});
      EXPECT_EQ(r.data, c.data) << c.name << ", split at " << cut;
      EXPECT_EQ(r.replies, c.replies) << c.name << ", split at " << cut;
    }
    TelnetFilter filter;
    filter.OpeningOffer();
    Result r;
    for (char ch : c.in) filter.Feed(std::string_view(&ch, 1), r.data, r.replies);
    EXPECT_EQ(r.data, c.data) << c.name << ", byte by byte";
    EXPECT_EQ(r.replies, c.replies) << c.name << ", byte by byte";
  }
}

// Random byte streams, heavy in IAC and CR: however the stream is cut,
// the filter hands out the same data and replies.
TEST(TelnetFilter, AnyCuttingOfARandomStreamGivesTheSameResult) {
  std::mt19937 bytes(20261222);
  const std::string alphabet =
      "\xFF\xFF\xFF\xFE\xFD\xFC\xFB\xFA\xF0\xF1\r\n" + NUL + "\x01\x03\x1F" + "ab";
  for (int round = 0; round < 200; ++round) {
    std::string in;
    for (int i = 0; i < 64; ++i) in += alphabet[bytes() % alphabet.size()];
    TelnetFilter whole;
    Result expected;
    whole.Feed(in, expected.data, expected.replies);
    TelnetFilter pieces;
    Result got;
    for (size_t from = 0; from < in.size();) {
      // Pieces of 1 to 5 bytes; substr shortens the last one at the end of the stream.
      const size_t length = 1 + bytes() % 5;
      pieces.Feed(std::string_view(in).substr(from, length), got.data, got.replies);
      from += length;
    }
    ASSERT_EQ(got.data, expected.data) << "round " << round;
    ASSERT_EQ(got.replies, expected.replies) << "round " << round;
    // Filtering never adds data: IAC IAC gives one byte, and so does CR LF.
    EXPECT_LE(expected.data.size(), in.size());
  }
}

TEST(TelnetFilter, OffersEchoAndSuppressGoAhead) {
  TelnetFilter filter;
  EXPECT_EQ(filter.OpeningOffer(), IAC + WILL + ECHO_ + IAC + WILL + SGA);
}

TEST(TelnetFilter, AnswersOnlyChangesSoNegotiationCannotLoop) {
  TelnetFilter filter;
  filter.OpeningOffer();
  std::string data, replies;
  filter.Feed(IAC + DO + ECHO_, data, replies);  // accepts our offer
  EXPECT_EQ(replies, "");
  filter.Feed(IAC + DONT + ECHO_, data, replies);  // later turned off: we confirm
  EXPECT_EQ(replies, IAC + WONT + ECHO_);
  // Without this the WONT just checked would still be there when silence is expected next.
  replies.clear();
  filter.Feed(IAC + DONT + ECHO_, data, replies);  // already off: silence
  EXPECT_EQ(replies, "");
  filter.Feed(IAC + DO + ECHO_, data, replies);  // asked again: we agree anew
  EXPECT_EQ(replies, IAC + WILL + ECHO_);
  EXPECT_EQ(data, "");
}

TEST(TelnetFilter, OutputDoublesEvery0xFF) {
  // Two 0xFF in, four out: each is doubled singly, even where the pair already looks like an
  // escaped one.
  EXPECT_EQ(TelnetFilter::EscapeOutput("a\xFF\xFF"
                                       "b"),
            "a\xFF\xFF\xFF\xFF"
            "b");
  EXPECT_EQ(TelnetFilter::EscapeOutput("plain\r\n"), "plain\r\n");
  EXPECT_EQ(TelnetFilter::EscapeOutput(""), "");
  EXPECT_EQ(TelnetFilter::EscapeOutput(IAC), IAC + IAC);
  EXPECT_EQ(TelnetFilter::EscapeOutput(IAC + "x" + IAC), IAC + IAC + "x" + IAC + IAC);
}

}  // namespace
}  // namespace soe
