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

// Bytes that go out as they are: the controls, and the printable ASCII,
// which CP437 shares with Unicode.
bool PassesUnchanged(unsigned char ch) {
  return (ch >= 0x20 && ch <= 0x7E) || IsTerminalControl(ch);
}

std::string Cp437ForUtf8Terminal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  // Runs of bytes that need no conversion are copied whole.
  size_t from = 0;
  for (size_t at = 0; at < bytes.size(); ++at) {
    const auto ch = static_cast<unsigned char>(bytes[at]);
    if (PassesUnchanged(ch)) continue;
    out.append(bytes.substr(from, at - from));
    AppendUtf8ForCp437(out, ch);
    from = at + 1;
  }
  out.append(bytes.substr(from));
  return out;
}

void Utf8CallerLink::SerialSend(std::string_view bytes) {
  inner_->SerialSend(Cp437ForUtf8Terminal(bytes));
}

void Utf8CallerLink::Queue(std::string_view bytes) { inner_->Queue(Cp437ForUtf8Terminal(bytes)); }

}  // namespace soe
