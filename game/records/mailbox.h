#pragma once
// Mailbox naming and the eight-line message, shared by the game (which
// writes and reads mail) and soemaint (which deletes retired players'
// mailboxes).

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace soe {

inline constexpr const char* kMailDirName = "MAIL";
inline constexpr size_t kMessageLines = 8;

// A mailbox takes new messages up to this many, and never past this size;
// a battle's note is stored even then (game/mail_store.h).
inline constexpr int kMailboxMessageLimit = 100;
inline constexpr int64_t kMailboxByteLimit = 64 * 1024;

// MAIL/m<number>.dat and its reading copy MAIL/m<number>.tmp.
std::filesystem::path MailboxPath(const std::filesystem::path& gameDir, int playerNumber);
std::filesystem::path ReadingCopyPath(const std::filesystem::path& gameDir, int playerNumber);
// MAIL/m<number>.pos: how far the reading copy has been read, and a reply
// on its way (game/records/mail_progress.h).
std::filesystem::path ReadingPlacePath(const std::filesystem::path& gameDir, int playerNumber);
// MAIL/m<number>.rp0 and .rp1: a second name of the mailbox a reply is
// being appended to, so that it can be checked after a crash even when its
// owner has read and removed it meanwhile (two, so that a reply sent again
// holds its new mailbox before it lets go of the old one).
std::filesystem::path ReplyHoldPath(const std::filesystem::path& gameDir, int playerNumber,
                                    int which);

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

// The first message of `text`, which starts at a message: its lines and
// how many bytes it takes. Nothing when `text` holds fewer than eight
// whole lines and more may follow (`atEnd` false), or when it is empty; at
// the end of the file a shorter message is cut short (`complete` false).
struct MessageAtStart {
  MailMessage message;
  size_t length = 0;
  bool complete = true;
};
std::optional<MessageAtStart> FirstMessage(std::string_view text, bool atEnd);

}  // namespace soe
