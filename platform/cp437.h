#pragma once
// The PC's code page 437 in Unicode: what the local screen's bytes look
// like on a UTF-8 terminal, and what UTF-8 callers are sent.

#include <string>
#include <string_view>

namespace soe {

// The code point the PC shows for `ch` (0 shows as a blank).
char32_t UnicodeForCp437(unsigned char ch);
// Appends the UTF-8 form of the CP437 byte `ch` to `out`.
void AppendUtf8ForCp437(std::string& out, unsigned char ch);
std::string Cp437ToUtf8(std::string_view text);

}  // namespace soe
