#include "framework/caller_escape_filter.h"

namespace soe {
namespace {

constexpr unsigned char kEscape = 27;

// A terminal sends a whole sequence at once. A byte that comes this long
// after an ESC was typed on its own, after an ESC the caller pressed.
constexpr double kSequenceGapSeconds = 0.5;

// No key or report is longer; a longer run is noise and ends the sequence.
constexpr int kMaxSequenceLength = 32;

bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsEscapeFinal(unsigned char b) { return b >= 0x30 && b <= 0x7E; }
bool IsCsiParameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsCsiFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

bool CallerEscapeFilter::Swallow(unsigned char byte, double now) {
  if (state_ == State::kEscape && now - escapeAt_ > kSequenceGapSeconds) state_ = State::kGround;
  if (state_ != State::kGround && ++length_ > kMaxSequenceLength) state_ = State::kGround;

  switch (state_) {
    case State::kGround:
      break;
    case State::kEscape:
      if (SwallowAfterEscape(byte)) return true;
      break;
    case State::kIntermediate:
      // ESC ( B and the like: intermediates, then one final byte.
      if (IsIntermediate(byte)) return true;
      state_ = State::kGround;
      if (IsEscapeFinal(byte)) return true;
      break;
    case State::kCsi:
      if (SwallowInCsi(byte)) return true;
      break;
    case State::kOneMore:
      // ESC O P (F1 on many terminals) and ESC [ [ A: one byte more.
      state_ = State::kGround;
      if (IsEscapeFinal(byte)) return true;
      break;
  }

  // A byte that cannot continue a sequence ends it and is taken as usual;
  // an ESC starts the next one.
  if (byte != kEscape) return false;
  state_ = State::kEscape;
  escapeAt_ = now;
  length_ = 0;
  return true;
}

bool CallerEscapeFilter::SwallowAfterEscape(unsigned char byte) {
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kOneMore;
  } else if (IsIntermediate(byte)) {
    state_ = State::kIntermediate;
  } else if (IsEscapeFinal(byte)) {
    state_ = State::kGround;  // ESC and one byte: Alt and a key
  } else {
    state_ = State::kGround;
    return false;
  }
  return true;
}

bool CallerEscapeFilter::SwallowInCsi(unsigned char byte) {
  if (byte == '[' && length_ == 2) {
    // ESC [ [ A to ESC [ [ E: F1 to F5 of the Linux console.
    state_ = State::kOneMore;
    return true;
  }
  if (IsCsiParameter(byte) || IsIntermediate(byte)) return true;
  state_ = State::kGround;
  return IsCsiFinal(byte);
}

}  // namespace soe
