#include "game/mail_store.h"

#include <algorithm>

#include "platform/directory_entries.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

namespace fs = std::filesystem;

constexpr size_t kReadStep = 1024;
// A mailbox taken away between its lock and its second name is looked up
// again; this many times in a row means something else is wrong.
constexpr int kHoldAttempts = 10;

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

SharedFile OpenLocked(const fs::path& path, SharedFile::Create create, const ShareRetry& retry,
                      Clock& clock) {
  return SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive, create,
                          retry, clock);
}

// Whether the locked mailbox takes `adding` more bytes: a message cut
// short at its end counts as one.
bool HasRoom(const SharedFile& box, size_t adding) {
  const int64_t size = box.Size();
  if (size + static_cast<int64_t>(adding) > kMailboxByteLimit) return false;
  const std::vector<uint8_t> bytes = box.ReadAt(0, static_cast<size_t>(size));
  const auto ends = std::count(bytes.begin(), bytes.end(), '\n');
  const auto lines = ends + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
  return (lines + static_cast<long>(kMessageLines) - 1) / static_cast<long>(kMessageLines) <
         kMailboxMessageLimit;
}

}  // namespace

bool AppendToMailbox(const fs::path& gameDir, int number, std::string_view message,
                     MailboxLimit limit, const ShareRetry& retry, Clock& clock) {
  const fs::path path = MailboxPath(gameDir, number);
  SharedFile box = OpenLocked(path, SharedFile::Create::kYes, retry, clock);
  if (limit == MailboxLimit::kApplies && !HasRoom(box, message.size())) {
    box.Close();
    return false;
  }
  const bool isNew = box.Size() == 0;
  box.Append(AsBytes(message));
  box.SyncData();
  box.Close();
  if (isNew) SyncDirectory(path.parent_path());
  return true;
}

MailReader::MailReader(fs::path gameDir, int number, const ShareRetry& retry, Clock& clock)
    : gameDir_(std::move(gameDir)),
      number_(number),
      mailDir_(gameDir_ / kMailDirName),
      box_(MailboxPath(gameDir_, number)),
      copy_(ReadingCopyPath(gameDir_, number)),
      place_(ReadingPlacePath(gameDir_, number)),
      retry_(retry),
      clock_(clock) {}

void MailReader::LoadPlace() {
  if (placeLoaded_) return;
  placeNow_ = {};
  if (EntryExists(place_)) {
    const std::vector<uint8_t> bytes = ReadWholeFile(place_);
    // Neither slot whole: the copy is read from its start again.
    placeNow_ = DecodeReadingPlace(bytes).value_or(ReadingPlace{});
  }
  placeLoaded_ = true;
}

void MailReader::WritePlace(int64_t next, std::optional<PendingReply> reply) {
  LoadPlace();
  ReadingPlace place{placeNow_.sequence + 1, next, std::move(reply)};
  if (place.reply && place.reply->text.size() > kPendingReplyMaxBytes)
    throw RunTimeError(err::kOverflow, 0, place_.string() + ": reply too long");
  SharedFile file = OpenLocked(place_, SharedFile::Create::kYes, retry_, clock_);
  // Made at its full size once, so that every later write is in place.
  const bool isNew = file.Size() == 0;
  if (isNew) file.Truncate(2 * static_cast<int64_t>(kReadingPlaceSlotSize));
  file.WriteAt(ReadingPlaceSlotOffset(place), EncodeReadingPlace(place));
  if (isNew) {
    file.Sync();
    file.Close();
    SyncDirectory(mailDir_);
  } else {
    file.SyncData();
    file.Close();
  }
  placeNow_ = std::move(place);
}

void MailReader::RemoveHolds() {
  for (int which = 0; which < 2; ++which) {
    const fs::path hold = ReplyHoldPath(gameDir_, number_, which);
    if (EntryExists(hold)) RemoveEntry(hold);
  }
}

bool MailReader::HeldReplyInPlace(const PendingReply& reply) {
  const fs::path hold = ReplyHoldPath(gameDir_, number_, reply.hold);
  // The hold goes only after the place says the reply is in its mailbox.
  if (!EntryExists(hold)) return true;
  SharedFile held = OpenLocked(hold, SharedFile::Create::kNo, retry_, clock_);
  const std::vector<uint8_t> there = held.ReadAt(reply.sizeBefore, reply.text.size());
  const std::string_view found(reinterpret_cast<const char*>(there.data()), there.size());
  if (found == reply.text) return true;
  // A power cut can keep the start of the reply alone at the end of the
  // mailbox: cut it off, so that the reply sent again starts where a
  // message starts.
  if (!found.empty() && reply.text.starts_with(found) &&
      held.Size() == reply.sizeBefore + static_cast<int64_t>(found.size()) &&
      held.IsFileAt(MailboxPath(gameDir_, reply.target))) {
    held.Truncate(reply.sizeBefore);
    held.Sync();
  }
  held.Close();
  return false;
}

bool MailReader::Deliver(int target, std::string_view reply, MailboxLimit limit, int64_t next) {
  LoadPlace();
  // The other hold than the one a pending reply still counts on.
  const int which = placeNow_.reply ? 1 - placeNow_.reply->hold : 0;
  const fs::path hold = ReplyHoldPath(gameDir_, number_, which);
  const fs::path path = MailboxPath(gameDir_, target);
  for (int attempt = 0; attempt < kHoldAttempts; ++attempt) {
    SharedFile box = OpenLocked(path, SharedFile::Create::kYes, retry_, clock_);
    if (limit == MailboxLimit::kApplies && !HasRoom(box, reply.size())) {
      box.Close();
      WritePlace(next, std::nullopt);
      RemoveHolds();
      return false;
    }
    if (EntryExists(hold)) RemoveEntry(hold);
    // Its owner may have taken the mailbox since it was locked: then the
    // name leads elsewhere, and the new mailbox is locked instead.
    if (!LinkEntry(path, hold) || !box.IsFileAt(hold)) continue;
    SyncDirectory(mailDir_);
    const int64_t before = box.Size();
    WritePlace(next, PendingReply{target, which, before, std::string(reply)});
    box.Append(AsBytes(reply));
    box.SyncData();
    box.Close();
    WritePlace(next, std::nullopt);
    RemoveHolds();
    return true;
  }
  throw RunTimeError(err::kPermissionDenied, 0, path.string() + ": taken away while replying");
}

void MailReader::FinishPendingReply() {
  LoadPlace();
  if (!placeNow_.reply) {
    RemoveHolds();
    return;
  }
  const PendingReply reply = *placeNow_.reply;
  if (HeldReplyInPlace(reply)) {
    WritePlace(placeNow_.next, std::nullopt);
    RemoveHolds();
  } else {
    // It was accepted when it was decided on; the limit had its say then.
    Deliver(reply.target, reply.text, MailboxLimit::kExempt, placeNow_.next);
  }
}

bool MailReader::HasReadingCopy() const { return EntryExists(copy_); }

bool MailReader::TakeMailbox() {
  // A place left beside no copy belongs to a copy already finished.
  const bool stalePlace = EntryExists(place_);
  if (!EntryExists(box_)) {
    if (stalePlace) RemoveEntry(place_);
    return false;
  }
  if (stalePlace) {
    RemoveEntry(place_);
    SyncDirectory(mailDir_);
  }
  placeNow_ = {};
  placeLoaded_ = true;
  if (!RenameEntry(box_, copy_)) return false;
  SyncDirectory(mailDir_);
  // A writer that locked the mailbox before the rename may still be
  // appending to it: its lock is waited for, then the copy is whole.
  OpenLocked(copy_, SharedFile::Create::kNo, retry_, clock_).Close();
  return true;
}

std::optional<MailReader::Next> MailReader::NextMessage() {
  LoadPlace();
  if (!EntryExists(copy_)) return std::nullopt;
  SharedFile copy = SharedFile::Open(copy_, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                                     SharedFile::Create::kNo, retry_, clock_);
  std::string text;
  for (;;) {
    const std::vector<uint8_t> chunk =
        copy.ReadAt(placeNow_.next + static_cast<int64_t>(text.size()), kReadStep);
    const bool atEnd = chunk.size() < kReadStep;
    text.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    if (auto found = FirstMessage(text, atEnd)) {
      copy.Close();
      pendingNext_ = placeNow_.next + static_cast<int64_t>(found->length);
      return Next{std::move(found->message), found->complete};
    }
    if (atEnd) break;
  }
  copy.Close();
  return std::nullopt;
}

void MailReader::Handled() { WritePlace(pendingNext_, std::nullopt); }

bool MailReader::HandledWithReply(int target, std::string_view reply) {
  return Deliver(target, reply, MailboxLimit::kApplies, pendingNext_);
}

void MailReader::Finish() {
  if (EntryExists(copy_)) {
    RemoveEntry(copy_);
    SyncDirectory(mailDir_);
  }
  if (EntryExists(place_)) RemoveEntry(place_);
  RemoveHolds();
}

}  // namespace soe
