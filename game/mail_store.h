#pragma once
// The mail files and the steps that move a message through them exactly
// once, whenever the process is killed:
//
// - A message is appended to MAIL/m<number>.dat in one write under the
//   mailbox's lock and synced before the sender is told.
// - The reader takes the whole mailbox by one rename to the reading copy
//   MAIL/m<number>.tmp (only when there is none), then waits for the lock
//   of any writer still appending to it. Another node's next message
//   starts a new mailbox.
// - After each message the reading place MAIL/m<number>.pos moves past it
//   (one small write in place, synced). A reply is decided on in that same
//   write: the place holds its text and the target mailbox's length before
//   it, and MAIL/m<number>.rp0 (or .rp1), a second name of that mailbox, keeps it
//   reachable. After a crash the reply is found at that length, or
//   appended again; it is never in a mailbox twice.
// - A copy that was left by a crash is read on from its place first, and
//   only then is a new mailbox taken.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/records/mail_progress.h"
#include "game/records/mailbox.h"
#include "platform/clock.h"
#include "platform/shared_file.h"

namespace soe {

enum class MailboxLimit { kApplies, kExempt };

// Appends `message` to player `number`'s mailbox and syncs it (and MAIL
// when the mailbox is new). With the limit applied, a mailbox that holds
// kMailboxMessageLimit messages, or would grow past kMailboxByteLimit,
// takes nothing: false.
bool AppendToMailbox(const std::filesystem::path& gameDir, int number, std::string_view message,
                     MailboxLimit limit, const ShareRetry& retry, Clock& clock);

// One player's reading of their mail.
class MailReader {
 public:
  MailReader(std::filesystem::path gameDir, int number, const ShareRetry& retry, Clock& clock);

  // A reply left on its way by a visit that was cut off is put in place
  // (or found there), and a reading place without a copy is removed.
  void FinishPendingReply();
  bool HasReadingCopy() const;
  // Moves the mailbox to the reading copy, when there is none; false
  // when there is no mailbox.
  bool TakeMailbox();

  struct Next {
    MailMessage message;
    bool complete = true;
  };
  // The first message not yet handled; nothing at the end of the copy.
  std::optional<Next> NextMessage();
  // The message from NextMessage is done with (no reply).
  void Handled();
  // Done with, answered by `reply` to player `target`; false when the
  // target's mailbox is full (the message is done with, nothing sent).
  bool HandledWithReply(int target, std::string_view reply);
  // Removes the copy once every message is handled.
  void Finish();

 private:
  void LoadPlace();
  void WritePlace(int64_t next, std::optional<PendingReply> reply);
  // Appends `reply` for `target` through the hold; see the file comment.
  bool Deliver(int target, std::string_view reply, MailboxLimit limit, int64_t next);
  // Whether the reply of the place is at its length in the held mailbox.
  bool HeldReplyInPlace(const PendingReply& reply);
  void RemoveHolds();

  std::filesystem::path gameDir_;
  int number_;
  std::filesystem::path mailDir_, box_, copy_, place_;
  const ShareRetry& retry_;
  Clock& clock_;
  ReadingPlace placeNow_;
  bool placeLoaded_ = false;
  int64_t pendingNext_ = -1;  // where the message from NextMessage ends
};

}  // namespace soe
