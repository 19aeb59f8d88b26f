/*
 * Builds the paths of a player's mail files and converts between text and messages of
 * kMessageLines lines. ParseMailbox splits a whole text at once, while FirstMessage takes one
 * message off the front and reports the bytes it used, so a caller can step through a mailbox in
 * pieces. Both accept LF and CRLF line ends; Encode writes CRLF.
 */
#include "game/records/mailbox.h"

namespace soe {

std::filesystem::path MailboxPath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kMailDirName / ("m" + std::to_string(playerNumber) + ".dat");
}

std::filesystem::path ReadingCopyPath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kMailDirName / ("m" + std::to_string(playerNumber) + ".tmp");
}

std::filesystem::path ReadingPlacePath(const std::filesystem::path& gameDir, int playerNumber) {
  return gameDir / kMailDirName / ("m" + std::to_string(playerNumber) + ".pos");
}

std::filesystem::path ReplyHoldPath(const std::filesystem::path& gameDir, int playerNumber,
                                    int which) {
  return gameDir / kMailDirName /
         ("m" + std::to_string(playerNumber) + ".rp" + std::to_string(which));
}

std::string MailMessage::Encode() const {
  std::string out;
  for (const auto& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

ParsedMailbox ParseMailbox(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line: "a\r\nb\r\n" gives two lines, as does "a\r\nb".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    std::string_view line = text.substr(start, last ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (last) break;
    start = end + 1;
  }
  ParsedMailbox parsed;
  for (size_t i = 0; i < lines.size(); i += kMessageLines) {
    MailMessage message;
    const size_t have = std::min(kMessageLines, lines.size() - i);
    for (size_t j = 0; j < have; ++j) message.lines[j] = lines[i + j];
    // Only the last group can be short; it is still returned, with the lines it has.
    if (have < kMessageLines) parsed.lastIncomplete = true;
    parsed.messages.push_back(std::move(message));
  }
  return parsed;
}

std::optional<MessageAtStart> FirstMessage(std::string_view text, bool atEnd) {
  MessageAtStart found;
  size_t start = 0;
  size_t lines = 0;
  while (lines < kMessageLines && start < text.size()) {
    const size_t end = text.find('\n', start);
    // An unterminated line may continue in bytes not yet read, so it counts only when nothing
    // follows.
    if (end == std::string_view::npos && !atEnd) return std::nullopt;
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    found.message.lines[lines++] = std::string(line);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  if (lines == 0 || (lines < kMessageLines && !atEnd)) return std::nullopt;
  // The length includes the line ends, so it is also the offset in `text` where the next message
  // starts.
  found.length = start;
  found.complete = lines == kMessageLines;
  return found;
}

}  // namespace soe
