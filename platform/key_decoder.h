#pragma once
// Terminal key sequences (xterm, VT and the Linux console) to the PC key
// codes of the local keyboard. Pure: bytes in, key codes out; the caller
// says when no further byte came within the wait that tells a lone ESC
// from the start of a sequence.

#include <deque>
#include <string>
#include <string_view>

namespace soe {

class KeyDecoder {
 public:
  void Feed(std::string_view bytes);
  // No byte came within the wait after the last one: an ESC still pending
  // is the ESC key, and a sequence cut short is given up.
  void Expire();
  // True while an escape sequence has begun and waits for more bytes.
  bool Pending() const { return state_ != State::kGround; }
  // The next decoded key code, or 0 when none is waiting.
  int TakeKey();
  bool HasKey() const { return !keys_.empty(); }
  void Clear();

 private:
  // kLinuxFunctionKey: ESC [ [ read, one byte (A..E for F1-F5) to come.
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunctionKey };
  void FeedByte(unsigned char ch);
  void FeedGround(unsigned char ch);
  void FeedEscape(unsigned char ch);
  void FeedCsi(unsigned char ch);
  void FeedSs3(unsigned char ch);
  void FinishCsi(unsigned char final);
  void FinishTildeKey();
  void Emit(int code);

  State state_ = State::kGround;
  std::string params_;
  bool overlong_ = false;
  std::deque<int> keys_;
};

}  // namespace soe
