#pragma once
// A change of the game's files that spans several writes or files commits
// all or nothing through a redo journal, "player.jnl" beside "player.dat".
// Both are guarded by the exclusive lock of "player.dat": a change is
// committed while it is held, and whoever takes it next (every step of
// `soe`, the nightly pass of `soemaint`) first completes a journal that a
// killed process left behind.
//
// Commit: the complete new records, the messages with each mailbox's
// length before the append, and whole new file contents are written to
// the journal and synced; then they are applied and synced; then the
// journal is emptied and synced. A whole new player file (the nightly
// pass's, the editor's) is written and synced into "player.new" first,
// over the last one in place, and the journal names it by length and
// checksum: the large content is neither written into a fresh journal
// nor freed with it each time. Recovery replays a complete journal (the
// checksum decides) and drops an incomplete one: a process killed before
// the journal was whole changed nothing else yet. Replaying is idempotent,
// so a recovery that is itself killed is simply done again. The journal
// stays behind as an empty file.
//
// Lock order: "player.dat" first, then the mailboxes of the change.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/records/player_record.h"
#include "platform/clock.h"
#include "platform/shared_file.h"

namespace soe {

inline constexpr const char* kJournalFileName = "player.jnl";
// The whole new player file of the last commit that replaced it; part of
// the journal while the journal names it, and kept for the next.
inline constexpr const char* kPlayerFileCopyName = "player.new";

// What one commit changes. Paths are relative to the game directory and
// name a file of the game directory or of MAIL (never "player.dat", which
// changes through its records).
class ChangeSet {
 public:
  // Record `number` (from 1) of "player.dat" becomes `bytes`.
  void WriteRecord(int number, const PlayerRecordBytes& bytes);
  // "player.dat" becomes `content` as a whole (its records moved or
  // dropped); comes before any WriteRecord of the same change. Returns the
  // content's checksum (ChecksumOf), which the journal reuses.
  uint32_t ReplacePlayerFile(std::vector<uint8_t> content);
  // `text` (one or more whole messages) is appended to a mailbox.
  void AppendToMailbox(std::filesystem::path mailbox, std::string text);
  // The file gets `content` in place of what it held (created if missing;
  // written where it lies if it is there, so it is read only under the
  // lock of "player.dat").
  void ReplaceFile(std::filesystem::path file, std::string content);
  // The file is removed (nothing happens when it is not there).
  void RemoveFile(std::filesystem::path file);

  bool Empty() const { return entries_.empty(); }

  enum class Kind : uint8_t {
    kRecord = 1,
    kPlayerFile = 2,
    kAppend = 3,
    kReplace = 4,
    kRemove = 5,
    // Only in the journal: "player.dat" becomes the `length` bytes of
    // "player.new" whose checksum is `checksum`.
    kPlayerFileCopy = 6
  };
  struct Entry {
    Kind kind = Kind::kRecord;
    int number = 0;                    // kRecord
    std::filesystem::path file;        // kAppend, kReplace, kRemove
    std::vector<uint8_t> bytes;        // the record, the content or the text
    int64_t lengthBefore = 0;          // kAppend: filled in at commit
    SharedFile::Identity identity;     // kAppend: the mailbox appended to
    std::optional<uint32_t> checksum;  // kPlayerFile, kPlayerFileCopy: of the content
    int64_t length = 0;                // kPlayerFileCopy
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  friend bool DecodeJournal(std::span<const uint8_t> bytes, ChangeSet& into);
  friend void CommitChanges(SharedFile&, const std::filesystem::path&, const ChangeSet&,
                            const ShareRetry&, Clock&);
  std::vector<Entry> entries_;
};

// Commits `changes` within the held exclusive lock of `playerFile` (the
// open "player.dat" of `gameDir`). Mailboxes are locked for the commit
// with `retry`. A failure throws RunTimeError; what the journal already
// holds is then completed by the next recovery.
void CommitChanges(SharedFile& playerFile, const std::filesystem::path& gameDir,
                   const ChangeSet& changes, const ShareRetry& retry, Clock& clock);

// Completes what a killed commit left in the journal, right after the
// exclusive lock of `playerFile` was taken. True when a journal was
// replayed, false when there was none or it was incomplete (then dropped).
// A complete journal whose "player.new" no longer holds the content it
// names is a disk error (57) that changes nothing and leaves both files.
bool RecoverChanges(SharedFile& playerFile, const std::filesystem::path& gameDir,
                    const ShareRetry& retry, Clock& clock);
// True when the journal of `gameDir` holds something: seen under a shared
// lock of "player.dat", that is a commit a killed process left behind,
// which must be recovered before the file is read.
bool ChangesPending(const std::filesystem::path& gameDir);

// The journal's bytes for `changes`, and back (nullopt-like: false when
// the bytes are no complete journal or name a file outside the game's
// own). Exposed for tests.
std::vector<uint8_t> EncodeJournal(const ChangeSet& changes);
bool DecodeJournal(std::span<const uint8_t> bytes, ChangeSet& into);

// The journal's checksum (CRC-32) of `bytes`, for others that must tell
// one content from another.
uint32_t ChecksumOf(std::span<const uint8_t> bytes);

// True when record `number` of "player.dat" lies across two 4 KiB pages, so
// that a power loss in its write may leave one half old.
bool RecordStraddlesPage(int number);

}  // namespace soe
