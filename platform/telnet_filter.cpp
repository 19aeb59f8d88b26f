#include "platform/telnet_filter.h"

namespace soe {
namespace {

using namespace telnet;

void Send(std::string& replies, unsigned char verb, unsigned char option) {
  replies += static_cast<char>(kIac);
  replies += static_cast<char>(verb);
  replies += static_cast<char>(option);
}

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';

}  // namespace

std::string TelnetFilter::OpeningOffer() {
  std::string offer;
  for (const unsigned char option : {kEcho, kSuppressGoAhead}) {
    ours_[option] = Option::kOffered;
    Send(offer, kWill, option);
  }
  return offer;
}

void TelnetFilter::Feed(std::string_view received, std::string& data, std::string& replies) {
  for (const char c : received) FeedByte(static_cast<unsigned char>(c), data, replies);
}

std::string TelnetFilter::EscapeOutput(std::string_view bytes) {
  std::string out;
  AppendEscaped(bytes, out);
  return out;
}

void TelnetFilter::AppendEscaped(std::string_view bytes, std::string& out) {
  // Most output holds no IAC at all: copied whole, not byte by byte.
  const char iac = static_cast<char>(kIac);
  size_t from = 0;
  for (size_t at = bytes.find(iac); at != std::string_view::npos; at = bytes.find(iac, at + 1)) {
    out.append(bytes.substr(from, at + 1 - from));
    out += iac;
    from = at + 1;
  }
  out.append(bytes.substr(from));
}

void TelnetFilter::FeedByte(unsigned char byte, std::string& data, std::string& replies) {
  switch (state_) {
    case State::kData:
    case State::kAfterCr:
      FeedData(byte, data);
      return;
    case State::kIac:
      FeedCommand(byte);
      if (state_ == State::kIac) {  // IAC IAC: a data byte 0xFF
        data += static_cast<char>(kIac);
        state_ = State::kData;
      }
      return;
    case State::kOption:
      Negotiate(verb_, byte, replies);
      state_ = State::kData;
      return;
    case State::kSub:
      // Subnegotiation (terminal type, window size, ...) is not used;
      // only its end matters.
      if (byte == kIac) state_ = State::kSubIac;
      return;
    case State::kSubIac:
      state_ = byte == kSe ? State::kData : State::kSub;
      return;
  }
}

void TelnetFilter::FeedData(unsigned char byte, std::string& data) {
  const bool afterCr = state_ == State::kAfterCr;
  state_ = State::kData;
  // The CR went out at once (Enter must not wait for the next byte); the
  // NUL or LF that completes it is dropped.
  if (afterCr && (byte == 0 || byte == kLf)) return;
  if (byte == kIac) {
    state_ = State::kIac;
    return;
  }
  data += static_cast<char>(byte);
  if (byte == kCr) state_ = State::kAfterCr;
}

void TelnetFilter::FeedCommand(unsigned char byte) {
  if (byte == kIac) return;  // left in kIac: the caller emits the data byte
  if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
    verb_ = byte;
    state_ = State::kOption;
  } else if (byte == kSb) {
    state_ = State::kSub;
  } else {
    state_ = State::kData;  // NOP, GA, AYT, BRK, IP, ... are consumed
  }
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
  switch (verb) {
    case kDo:
      AnswerDo(option, replies);
      break;
    case kDont:
      AnswerDont(option, replies);
      break;
    case kWill:
      AnswerWill(option, replies);
      break;
    case kWont:
      AnswerWont(option, replies);
      break;
  }
}

// Replies follow RFC 1143: answer only a change of state, never an
// acknowledgement, so that two sides can never loop.
void TelnetFilter::AnswerDo(unsigned char option, std::string& replies) {
  if (ours_[option] == Option::kYes) return;
  if (!WeSupport(option)) {
    Send(replies, kWont, option);
    return;
  }
  if (ours_[option] == Option::kNo) Send(replies, kWill, option);
  ours_[option] = Option::kYes;
}

void TelnetFilter::AnswerDont(unsigned char option, std::string& replies) {
  if (ours_[option] == Option::kYes) Send(replies, kWont, option);
  ours_[option] = Option::kNo;
}

void TelnetFilter::AnswerWill(unsigned char option, std::string& replies) {
  if (theirs_[option] == Option::kYes) return;
  if (!TheyMay(option)) {
    Send(replies, kDont, option);
    return;
  }
  Send(replies, kDo, option);
  theirs_[option] = Option::kYes;
}

void TelnetFilter::AnswerWont(unsigned char option, std::string& replies) {
  if (theirs_[option] == Option::kYes) Send(replies, kDont, option);
  theirs_[option] = Option::kNo;
}

bool TelnetFilter::WeSupport(unsigned char option) {
  return option == kEcho || option == kSuppressGoAhead;
}

// The peer may stop sending go-aheads; anything else it offers (window
// size, terminal type, its own echo) the door does not use.
bool TelnetFilter::TheyMay(unsigned char option) { return option == kSuppressGoAhead; }

}  // namespace soe
