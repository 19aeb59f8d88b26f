#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/console.h"

namespace soe {

namespace {

constexpr unsigned char kEsc = 27;
constexpr unsigned char kDel = 127;
constexpr size_t kMaxParamBytes = 16;

// ESC [ A..D and ESC O A..D.
int ArrowOrHome(unsigned char final) {
  switch (final) {
    case 'A':
      return key::kUp;
    case 'B':
      return key::kDown;
    case 'C':
      return key::kRight;
    case 'D':
      return key::kLeft;
    case 'H':
      return key::kHome;
    default:
      return 0;
  }
}

// ESC [ n ~ as xterm, VT220 and the Linux console send it.
int TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return key::kHome;
    case 13:
      return key::kF3;
    case 14:
      return key::kF4;
    case 15:
      return key::kF5;
    case 18:
      return key::kF7;
    case 19:
      return key::kF8;
    case 20:
      return key::kF9;
    case 21:
      return key::kF10;
    default:
      return 0;
  }
}

// The Linux console's ESC [ [ A..E for F1-F5.
int LinuxConsoleFunctionKey(unsigned char final) {
  switch (final) {
    case 'C':
      return key::kF3;
    case 'D':
      return key::kF4;
    case 'E':
      return key::kF5;
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) FeedByte(static_cast<unsigned char>(c));
}

void KeyDecoder::Expire() {
  if (state_ == State::kEscape) {
    Emit(key::kEscape);
  } else if (params_.empty() && !overlong_) {
    // ESC [ or ESC O and nothing else: the ESC key and a typed character.
    if (state_ == State::kCsi) {
      Emit(key::kEscape);
      Emit('[');
    } else if (state_ == State::kSs3) {
      Emit(key::kEscape);
      Emit('O');
    }
  }
  state_ = State::kGround;
}

int KeyDecoder::TakeKey() {
  if (keys_.empty()) return 0;
  const int code = keys_.front();
  keys_.pop_front();
  return code;
}

void KeyDecoder::Clear() {
  keys_.clear();
  state_ = State::kGround;
}

void KeyDecoder::FeedByte(unsigned char ch) {
  switch (state_) {
    case State::kGround:
      FeedGround(ch);
      break;
    case State::kEscape:
      FeedEscape(ch);
      break;
    case State::kCsi:
      FeedCsi(ch);
      break;
    case State::kSs3:
      FeedSs3(ch);
      break;
    case State::kLinuxFunctionKey:
      state_ = State::kGround;
      Emit(LinuxConsoleFunctionKey(ch));
      break;
  }
}

void KeyDecoder::FeedGround(unsigned char ch) {
  if (ch == kEsc) {
    state_ = State::kEscape;
  } else if (ch == kDel) {
    Emit(key::kBackspace);
  } else if (ch == '\r' || ch == '\n') {
    Emit(key::kEnter);
  } else if (ch != 0) {  // NUL would read as "no key"
    Emit(ch);
  }
}

void KeyDecoder::FeedEscape(unsigned char ch) {
  state_ = State::kGround;
  params_.clear();
  overlong_ = false;
  if (ch == '[') {
    state_ = State::kCsi;
  } else if (ch == 'O') {
    state_ = State::kSs3;
  } else if (ch == 'x' || ch == 'X') {
    Emit(key::kAltX);
  } else if (ch == 'n' || ch == 'N') {
    Emit(key::kAltN);
  } else {
    // ESC typed just before another key (or an Alt key we give no
    // meaning): the ESC key, then that key as it stands.
    Emit(key::kEscape);
    FeedGround(ch);
  }
}

void KeyDecoder::FeedCsi(unsigned char ch) {
  if (ch == '[' && params_.empty() && !overlong_) {
    state_ = State::kLinuxFunctionKey;
  } else if ((ch >= '0' && ch <= '9') || ch == ';') {
    if (params_.size() < kMaxParamBytes) {
      params_.push_back(static_cast<char>(ch));
    } else {
      overlong_ = true;
    }
  } else if (ch >= 0x40 && ch <= 0x7E) {
    state_ = State::kGround;
    FinishCsi(ch);
  } else if (ch < 0x20 || ch >= 0x7F) {
    // Not part of any key sequence: give up the sequence, keep the byte.
    state_ = State::kGround;
    FeedGround(ch);
  }
  // Other parameter and intermediate bytes are read and ignored.
}

void KeyDecoder::FinishCsi(unsigned char final) {
  if (overlong_) return;
  if (final == '~') {
    FinishTildeKey();
  } else {
    // Modified arrows (ESC [ 1 ; 5 A) count as the plain arrow.
    Emit(ArrowOrHome(final));
  }
}

void KeyDecoder::FinishTildeKey() {
  // Clamped: sixteen digits would overflow an int, and no key number
  // reaches three digits anyway.
  constexpr int kMaxKeyNumber = 9999;
  int n = 0;
  for (char c : params_) {
    if (c == ';') break;
    n = std::min(kMaxKeyNumber, n * 10 + (c - '0'));
  }
  Emit(TildeKey(n));
}

void KeyDecoder::FeedSs3(unsigned char ch) {
  state_ = State::kGround;
  if (ch == 'R') {
    Emit(key::kF3);
  } else if (ch == 'S') {
    Emit(key::kF4);
  } else {
    Emit(ArrowOrHome(ch));
  }
}

void KeyDecoder::Emit(int code) {
  if (code != 0) keys_.push_back(code);
}

}  // namespace soe
