#pragma once
// The telnet protocol on a caller's socket, as a pure byte filter: fed
// what the peer sent, it hands back the caller's data bytes and the
// replies owed to the peer's option negotiation. Commands and
// negotiation never become data; IAC IAC is one 0xFF byte; CR NUL and
// CR LF arrive as one CR.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace soe {

namespace telnet {
inline constexpr unsigned char kIac = 255;
inline constexpr unsigned char kDont = 254;
inline constexpr unsigned char kDo = 253;
inline constexpr unsigned char kWont = 252;
inline constexpr unsigned char kWill = 251;
inline constexpr unsigned char kSb = 250;
inline constexpr unsigned char kSe = 240;
inline constexpr unsigned char kEcho = 1;
inline constexpr unsigned char kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetFilter {
 public:
  // What the door offers when the link opens: WILL ECHO and WILL
  // SUPPRESS-GO-AHEAD, so that telnet clients send each key at once and
  // leave the echo to the door.
  std::string OpeningOffer();

  // Feeds bytes from the peer; appends data for the door to `data` and
  // bytes owed to the peer to `replies`.
  void Feed(std::string_view received, std::string& data, std::string& replies);

  // The door's output with every 0xFF doubled.
  static std::string EscapeOutput(std::string_view bytes);
  // The same, appended to `out`.
  static void AppendEscaped(std::string_view bytes, std::string& out);

 private:
  enum class State { kData, kAfterCr, kIac, kOption, kSub, kSubIac };
  // Where an option stands on one side of the line.
  enum class Option : uint8_t { kNo, kYes, kOffered };

  void FeedByte(unsigned char byte, std::string& data, std::string& replies);
  void FeedData(unsigned char byte, std::string& data);
  void FeedCommand(unsigned char byte);
  void Negotiate(unsigned char verb, unsigned char option, std::string& replies);
  void AnswerDo(unsigned char option, std::string& replies);
  void AnswerDont(unsigned char option, std::string& replies);
  void AnswerWill(unsigned char option, std::string& replies);
  void AnswerWont(unsigned char option, std::string& replies);
  static bool WeSupport(unsigned char option);
  static bool TheyMay(unsigned char option);

  State state_ = State::kData;
  unsigned char verb_ = 0;
  std::array<Option, 256> ours_{};    // options the door performs
  std::array<Option, 256> theirs_{};  // options the peer performs
};

}  // namespace soe
