/*
 * Splits a drop file's bytes into lines and joins lines back into bytes, carrying the choice of
 * line end between the two in TextDropFile::crlf.
 */
#include "dropfiles/text_drop_file.h"

namespace soe {

TextDropFile SplitDropFileLines(std::span<const uint8_t> bytes, size_t maxLines) {
  TextDropFile file;
  bool sawCrlf = false;
  bool sawLf = false;
  size_t start = 0;
  while (start < bytes.size() && file.lines.size() < maxLines) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    size_t textEnd = end;
    if (end < bytes.size()) {
      // The test of end against start keeps an empty first line from reading the byte before the
      // buffer.
      const bool withCr = end > start && bytes[end - 1] == '\r';
      if (withCr) --textEnd;
      sawCrlf = sawCrlf || withCr;
      sawLf = sawLf || !withCr;
    }
    file.lines.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                            bytes.begin() + static_cast<std::ptrdiff_t>(textEnd));
    // Steps over the LF. After a last line without one, start passes the size and the loop ends;
    // after a final LF it equals the size, so no empty line is added.
    start = end + 1;
  }
  // CR LF unless the file plainly used LF alone.
  file.crlf = sawCrlf || !sawLf;
  return file;
}

std::vector<uint8_t> JoinDropFileLines(const std::vector<std::string>& lines, bool crlf) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    if (crlf) bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

}  // namespace soe
