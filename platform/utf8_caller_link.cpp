#include "platform/utf8_caller_link.h"

#include "platform/cp437.h"

namespace soe {
namespace {

// The bytes a terminal obeys: the ones the door sends as controls and the
// local screen executes. Every other byte is a picture on the PC.
bool IsTerminalControl(unsigned char ch) {
  switch (ch) {
    case 0:   // NUL, line padding
    case 7:   // BEL
    case 8:   // BS
    case 9:   // TAB
    case 10:  // LF
    case 12:  // FF
    case 13:  // CR
    case 27:  // ESC
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Cp437ForUtf8Terminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char c : bytes) {
    const auto ch = static_cast<unsigned char>(c);
    if (IsTerminalControl(ch))
      out.push_back(c);
    else
      AppendUtf8ForCp437(out, ch);
  }
  return out;
}

void Utf8CallerLink::SerialSend(std::string_view bytes) {
  inner_->SerialSend(Cp437ForUtf8Terminal(bytes));
}

void Utf8CallerLink::Queue(std::string_view bytes) { inner_->Queue(Cp437ForUtf8Terminal(bytes)); }

}  // namespace soe
