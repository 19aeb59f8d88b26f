#pragma once
// Mailbox naming and the eight-line message, shared by the game (which
// writes and reads mail) and soemaint (which deletes retired players'
// mailboxes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soe {

inline constexpr const char* kMailDirName = "MAIL";
inline constexpr size_t kMessageLines = 8;

// MAIL/m<number>.dat and its reading copy MAIL/m<number>.tmp.
std::filesystem::path MailboxPath(const std::filesystem::path& gameDir, int playerNumber);
std::filesystem::path ReadingCopyPath(const std::filesystem::path& gameDir, int playerNumber);

struct MailMessage {
  std::array<std::string, kMessageLines> lines;
  // The lines, each ended by CR LF: one buffer, so it is appended in a
  // single write.
  std::string Encode() const;
};

// Splits mailbox text into messages; a message cut short at the end is
// returned with `complete` false so that the reader shows what it has.
struct ParsedMailbox {
  std::vector<MailMessage> messages;
  bool lastIncomplete = false;
};
ParsedMailbox ParseMailbox(std::string_view text);

}  // namespace soe
