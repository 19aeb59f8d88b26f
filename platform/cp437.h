#pragma once
// The PC's code page 437 in Unicode: what the local screen's bytes look
// like on a UTF-8 terminal, and what UTF-8 callers are sent.

#include <optional>
#include <string>
#include <string_view>

namespace soe {

// The code point the PC shows for `ch` (0 shows as a blank).
char32_t UnicodeForCp437(unsigned char ch);
// Appends the UTF-8 form of the CP437 byte `ch` to `out`.
void AppendUtf8ForCp437(std::string& out, unsigned char ch);
std::string Cp437ToUtf8(std::string_view text);

// The CP437 byte that shows `glyph`, or none. ASCII is its own byte; byte 0
// also shows a blank but is never what a blank means.
std::optional<unsigned char> Cp437ForUnicode(char32_t glyph);
// How many continuation bytes follow a UTF-8 lead byte; -1 when `lead`
// cannot start a character.
int Utf8ContinuationCount(unsigned char lead);

}  // namespace soe
