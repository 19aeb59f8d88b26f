/*
 * Turns the text of a node's configuration file into a NodeConfig by the position of its lines.
 * The text is split into views, the first line is expanded from the environment into the two path
 * forms, and the following lines are trimmed or read as numbers.
 */
#include "framework/node_config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <vector>

#include "dropfiles/conversions.h"
#include "platform/run_time_error.h"
#include "platform/shared_file.h"

namespace soe {
namespace {

// Lines end at LF, with an optional CR before it; a last line without a
// line end still counts.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The views point into the text, which must outlive them. A final LF adds no empty line, but
  // blank lines between others count: "a\n\nb" gives three.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return lines;
}

// The leading signed number of a line, as the value of a 16-bit field;
// text that is no number gives 0.
int16_t LineNumber(std::string_view line) {
  const std::string text = Trim(line);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  // The cap keeps a long run of digits from overflowing, yet stays outside the 16-bit range so the
  // clamp below still sees it: "70000" becomes 32767 and "-40000" becomes -32768. Reading stops at
  // the first non-digit, so "12abc" gives 12.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = std::min(value * 10 + (text[i] - '0'), 100000L);
  if (negative) value = -value;
  return static_cast<int16_t>(std::clamp<long>(value, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

}  // namespace

DropFilePaths ExpandDropFilePath(std::string_view line, const Environment& environment) {
  static constexpr std::array<std::string_view, 4> kPlaceholders = {"PCBDRIVE", "PCBDIR", "PCBNODE",
                                                                    "WCNODEID"};
  DropFilePaths paths{Upper(Trim(line)), Trim(line)};
  for (std::string_view name : kPlaceholders) {
    const std::string placeholder = "%" + std::string(name) + "%";
    // Upper-casing keeps every length, so a position in one form is the
    // same position in the other.
    const auto at = paths.chooser.find(placeholder);
    // Searching the upper-cased form also finds a placeholder written in lower case.
    if (at == std::string::npos) continue;
    const std::string value = environment.Get(std::string(name)).value_or("");
    // The same value goes into both strings, so their positions still agree for the next
    // placeholder. It is not upper-cased, so chooser can hold lower-case letters.
    paths.chooser.replace(at, placeholder.size(), value);
    paths.open.replace(at, placeholder.size(), value);
  }
  return paths;
}

NodeConfig ParseNodeConfig(std::string_view text, const Environment& environment) {
  const auto lines = SplitLines(text);
  if (lines.size() < 4)
    throw RunTimeError(err::kInputPastEnd, 0,
                       "the node configuration file has fewer than four lines");
  NodeConfig config;
  const DropFilePaths paths = ExpandDropFilePath(lines[0], environment);
  config.dropFilePath = paths.chooser;
  config.dropFileOpenPath = paths.open;
  config.bbsName = Trim(lines[1]);
  config.sysopFirstName = Trim(lines[2]);
  config.sysopLastName = Trim(lines[3]);
  config.sysopName = config.sysopFirstName + " " + config.sysopLastName;
  // The flags tell an absent line from one that reads as 0.
  if (lines.size() > 4) {
    config.hasPortLine = true;
    config.portLine = LineNumber(lines[4]);
  }
  if (lines.size() > 5) {
    config.hasNodeLine = true;
    config.nodeLine = LineNumber(lines[5]);
  }
  return config;
}

NodeConfig ReadNodeConfig(const std::filesystem::path& path, const Environment& environment) {
  // The bytes must stay alive through the parse, which works on views of them.
  const std::vector<uint8_t> bytes = ReadWholeFile(path, Links::kFollow);
  return ParseNodeConfig(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), environment);
}

}  // namespace soe
