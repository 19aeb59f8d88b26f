#pragma once
// A text drop file as lines. BBSes on Linux write LF, DOS-born ones CR LF,
// some a mix: a line ends at LF, with an optional CR before it, and the
// file is written back with CR LF when it had any, else with LF.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soe {

struct TextDropFile {
  std::vector<std::string> lines;  // as read, without their line ends
  bool crlf = true;                // the line end to write back

  // Line n, counted from 1; empty text past the end of the file.
  std::string Line(size_t n) const {
    return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
  }
  size_t Count() const { return lines.size(); }
};

// Splits `bytes` into at most `maxLines` lines; a last line without a line
// end still counts.
TextDropFile SplitDropFileLines(std::span<const uint8_t> bytes, size_t maxLines);

// Joins `lines`, each followed by CR LF or LF.
std::vector<uint8_t> JoinDropFileLines(const std::vector<std::string>& lines, bool crlf);

}  // namespace soe
