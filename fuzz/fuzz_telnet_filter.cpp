// The telnet filter fed arbitrary bytes from a caller's socket. Checked:
// no crash or undefined behaviour; data and replies do not depend on how
// the bytes are split across reads; every reply is a whole IAC verb option
// triple; and escaped door output comes through as the data it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/telnet_filter.h"

namespace {

using soe::fuzz::Require;

struct Fed {
  std::string data;
  std::string replies;
};

Fed FeedInPieces(std::string_view bytes, size_t piece) {
  soe::TelnetFilter filter;
  Fed fed;
  for (size_t i = 0; i < bytes.size(); i += piece) {
    filter.Feed(bytes.substr(i, piece), fed.data, fed.replies);
  }
  return fed;
}

void CheckReplies(std::string_view replies) {
  Require(replies.size() % 3 == 0, "replies are whole triples");
  for (size_t i = 0; i < replies.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(replies[i + 1]);
    Require(static_cast<unsigned char>(replies[i]) == soe::telnet::kIac, "a reply starts with IAC");
    Require(verb >= soe::telnet::kWill && verb <= soe::telnet::kDont, "a reply is a negotiation");
  }
}

// What a telnet client delivers for a line the door sent: CR LF and CR NUL
// come through as one CR.
std::string AsReceived(std::string_view sent) {
  std::string out;
  for (size_t i = 0; i < sent.size(); ++i) {
    out += sent[i];
    if (sent[i] == '\r' && i + 1 < sent.size() && (sent[i + 1] == '\n' || sent[i + 1] == '\0')) ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 7;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Fed whole = FeedInPieces(bytes, bytes.size() + 1);
  const Fed pieces = FeedInPieces(bytes, piece);
  Require(whole.data == pieces.data, "data does not depend on how reads split");
  Require(whole.replies == pieces.replies, "replies do not depend on how reads split");
  Require(whole.data.size() <= bytes.size(), "no data is made up");
  CheckReplies(whole.replies);

  const Fed escaped = FeedInPieces(soe::TelnetFilter::EscapeOutput(bytes), piece);
  Require(escaped.data == AsReceived(bytes), "escaped bytes come through as data");
  Require(escaped.replies.empty(), "escaped data asks for no reply");
  return 0;
}
