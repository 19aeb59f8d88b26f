#include "game/records/change_journal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <optional>
#include <set>
#include <system_error>

#include "game/records/crc32.h"
#include "game/records/mailbox.h"
#include "platform/directory_entries.h"
#include "platform/run_time_error.h"

namespace soe {
namespace {

namespace fs = std::filesystem;
using Kind = ChangeSet::Kind;

constexpr std::string_view kMagic = "SOEJNL1\n";
// Larger than any change: a whole full player file and a night's worth of
// removed mailboxes.
constexpr size_t kLargestJournal = 64u << 20;
constexpr size_t kPageSize = 4096;

// Little-endian fields, written and read byte by byte.
class Writer {
 public:
  void U8(uint8_t v) { out.push_back(v); }
  void Uint(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Bytes(std::span<const uint8_t> b) {
    Uint(b.size(), 4);
    out.insert(out.end(), b.begin(), b.end());
  }
  void Path(const fs::path& p) {
    const std::string s = p.generic_string();
    Uint(s.size(), 2);
    out.insert(out.end(), s.begin(), s.end());
  }
  std::vector<uint8_t> out;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool Uint(uint64_t& v, int bytes) {
    if (in_.size() - at_ < static_cast<size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in_[at_++]) << (8 * i);
    return true;
  }
  bool Take(size_t count, std::span<const uint8_t>& into) {
    if (in_.size() - at_ < count) return false;
    into = in_.subspan(at_, count);
    at_ += count;
    return true;
  }
  bool Bytes(std::vector<uint8_t>& into) {
    uint64_t size = 0;
    std::span<const uint8_t> b;
    if (!Uint(size, 4) || !Take(size, b)) return false;
    into.assign(b.begin(), b.end());
    return true;
  }
  bool Path(fs::path& into) {
    uint64_t size = 0;
    std::span<const uint8_t> b;
    if (!Uint(size, 2) || !Take(size, b)) return false;
    into = std::string(b.begin(), b.end());
    return true;
  }
  bool AtEnd() const { return at_ == in_.size(); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// The journal lies in a shared directory: it may only name the game's own
// files (a name in the game directory or in MAIL, no links up or out), and
// never the two files it guards.
bool GameOwnFile(const fs::path& file) {
  std::vector<std::string> parts;
  for (const auto& part : file) parts.push_back(part.string());
  if (parts.empty() || parts.size() > 2) return false;
  if (parts.size() == 2 && parts[0] != kMailDirName) return false;
  const std::string& name = parts.back();
  if (name.empty() || name[0] == '.' || !std::all_of(name.begin(), name.end(), NameCharacter))
    return false;
  return parts.size() == 2 || (name != kPlayerFileName && name != kJournalFileName);
}

SharedFile OpenLocked(const fs::path& path, const ShareRetry& retry, Clock& clock) {
  return SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                          SharedFile::Create::kYes, retry, clock);
}

// The journal and the new player file are the game's own, written whole
// and emptied in place. One found with another name besides (a hard link
// planted in the game directory, to a file of the door's user elsewhere)
// is never written through: its name is taken away and the file made anew.
constexpr int kFreshFileAttempts = 10;

// `newName` is set when the file's name is new (to be synced).
SharedFile OpenOwnFile(const fs::path& path, const ShareRetry& retry, Clock& clock, bool& newName) {
  std::error_code ec;
  newName = !fs::exists(fs::symlink_status(path, ec));
  for (int attempt = 0; attempt < kFreshFileAttempts; ++attempt) {
    SharedFile file = OpenLocked(path, retry, clock);
    if (!file.HasOtherNames()) return file;
    file.Close();
    RemoveFileDurably(path);
    newName = true;
  }
  throw RunTimeError(err::kPathFileAccessError, 0, path.string() + ": linked to another file");
}

int64_t RecordOffset(int number) { return static_cast<int64_t>(number - 1) * kPlayerRecordSize; }

// The entries of a change in their order, by reference: a whole player
// file in a change is neither copied nor moved on its way to the disk.
using EntryList = std::vector<const ChangeSet::Entry*>;

EntryList ListOf(const std::vector<ChangeSet::Entry>& entries) {
  EntryList list;
  list.reserve(entries.size());
  for (const auto& e : entries) list.push_back(&e);
  return list;
}

// Applies the player-file entries to the open "player.dat".
bool ApplyToPlayerFile(SharedFile& playerFile, const EntryList& entries) {
  bool wrote = false;
  for (const ChangeSet::Entry* entry : entries) {
    const ChangeSet::Entry& e = *entry;
    if (e.kind == Kind::kPlayerFile) {
      playerFile.WriteAt(0, e.bytes);
      playerFile.Truncate(static_cast<int64_t>(e.bytes.size()));
      wrote = true;
    } else if (e.kind == Kind::kRecord) {
      playerFile.WriteAt(RecordOffset(e.number), e.bytes);
      wrote = true;
    }
  }
  return wrote;
}

// The inode alone tells files apart: on NFS every machine numbers the
// device of one game directory its own way, while the inode is the
// server's.
bool SameFile(const SharedFile::Identity& a, const SharedFile::Identity& b) {
  return a.inode == b.inode;
}

// Whether `file` holds exactly `text` at `offset`.
bool Holds(const SharedFile& file, int64_t offset, const std::vector<uint8_t>& text) {
  return file.Size() >= offset + static_cast<int64_t>(text.size()) &&
         file.ReadAt(offset, text.size()) == text;
}

// The file of `dir` that is `identity`, wherever the mailbox went (its
// owner may have moved it to the reading copy meanwhile).
std::optional<fs::path> FindByIdentity(const fs::path& dir, const SharedFile::Identity& identity) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (const auto found = IdentityAt(it->path()); found && SameFile(*found, identity))
      return it->path();
  return std::nullopt;
}

// A replayed append: the message goes in once, whatever the commit got
// done before it died and whatever the mailbox's owner and other writers
// did since.
void ReplayAppend(const fs::path& gameDir, const ChangeSet::Entry& e, const ShareRetry& retry,
                  Clock& clock, std::vector<SharedFile>& touched) {
  const fs::path path = gameDir / e.file;
  SharedFile box = OpenLocked(path, retry, clock);
  if (SameFile(box.FileIdentity(), e.identity)) {
    if (Holds(box, e.lengthBefore, e.bytes)) return;  // it was appended
    const int64_t size = box.Size();
    if (size >= e.lengthBefore && size < e.lengthBefore + static_cast<int64_t>(e.bytes.size())) {
      // Torn by a power loss: cut back to where it began.
      const auto have = box.ReadAt(e.lengthBefore, static_cast<size_t>(size - e.lengthBefore));
      if (std::equal(have.begin(), have.end(), e.bytes.begin())) box.Truncate(e.lengthBefore);
    }
  } else if (const auto moved = FindByIdentity(path.parent_path(), e.identity)) {
    const auto text = ReadWholeFile(*moved);
    const auto at = static_cast<size_t>(e.lengthBefore);
    if (text.size() >= at + e.bytes.size() &&
        std::equal(e.bytes.begin(), e.bytes.end(), text.begin() + static_cast<ptrdiff_t>(at)))
      return;  // appended, and the mailbox moved on with it
  }
  box.Append(e.bytes);
  touched.push_back(std::move(box));
}

struct Applied {
  std::vector<SharedFile> mailboxes;  // to sync
  std::set<fs::path> directories;     // to sync
};

// Removals from one directory in a row go together (a night's retired
// mailboxes); the entries are otherwise carried out in their order.
void ApplyFileEntries(const fs::path& gameDir, const EntryList& entries, Applied& applied) {
  fs::path removingFrom;
  std::vector<std::string> removing;
  const auto removeNow = [&] {
    if (removing.empty()) return;
    RemoveEntriesIn(removingFrom, removing);
    applied.directories.insert(removingFrom);
    removing.clear();
  };
  for (const ChangeSet::Entry* entry : entries) {
    const ChangeSet::Entry& e = *entry;
    const fs::path path = gameDir / e.file;
    if (e.kind == Kind::kRemove) {
      if (path.parent_path() != removingFrom) removeNow();
      removingFrom = path.parent_path();
      removing.push_back(path.filename().string());
      continue;
    }
    removeNow();
    if (e.kind == Kind::kReplace) {
      // A file that is there is written where it lies: the journal stays
      // until it is synced and completes a torn one.
      if (!OverwriteFileInPlace(path, e.bytes)) ReplaceFileContents(path, e.bytes);
    }
  }
  removeNow();
}

void SyncApplied(Applied& applied) {
  for (auto& box : applied.mailboxes) box.SyncData();
  for (const auto& dir : applied.directories) SyncDirectory(dir);
}

// Writes the journal and syncs it; a new journal file's name is synced too.
SharedFile WriteJournal(const fs::path& gameDir, std::span<const uint8_t> bytes,
                        const ShareRetry& retry, Clock& clock) {
  const fs::path path = gameDir / kJournalFileName;
  bool newName = false;
  SharedFile journal = OpenOwnFile(path, retry, clock, newName);
  journal.WriteAt(0, bytes);
  journal.Truncate(static_cast<int64_t>(bytes.size()));
  journal.SyncData();
  if (newName) SyncDirectory(gameDir);
  return journal;
}

// Writes the whole new player file of `e` into "player.new", over the
// last one in place, and syncs it; the entry the journal holds for it
// comes back.
ChangeSet::Entry WritePlayerFileCopy(const fs::path& gameDir, const ChangeSet::Entry& e,
                                     const ShareRetry& retry, Clock& clock) {
  const fs::path path = gameDir / kPlayerFileCopyName;
  bool newName = false;
  SharedFile copy = OpenOwnFile(path, retry, clock, newName);
  copy.WriteAt(0, e.bytes);
  copy.Truncate(static_cast<int64_t>(e.bytes.size()));
  copy.SyncData();
  copy.Close();
  if (newName) SyncDirectory(gameDir);
  ChangeSet::Entry named;
  named.kind = Kind::kPlayerFileCopy;
  named.length = static_cast<int64_t>(e.bytes.size());
  named.checksum = e.checksum ? *e.checksum : Crc32(e.bytes);
  return named;
}

// The whole new player file that a journal entry names, read back from
// "player.new". It was synced before the journal was written, so a copy
// that is missing or differs was changed by someone else: nothing is
// applied then, and the sysop is told which file it is.
ChangeSet::Entry ReadPlayerFileCopy(const fs::path& gameDir, const ChangeSet::Entry& named,
                                    const ShareRetry& retry, Clock& clock) {
  const fs::path path = gameDir / kPlayerFileCopyName;
  const auto fail = [&] {
    return RunTimeError(
        err::kDeviceIoError, 0,
        path.string() + ": not the new player file that " + kJournalFileName + " names");
  };
  std::optional<SharedFile> copy;
  try {
    copy.emplace(SharedFile::Open(path, SharedFile::Mode::kReadWrite, SharedFile::Lock::kExclusive,
                                  SharedFile::Create::kNo, retry, clock));
  } catch (const RunTimeError& e) {
    if (e.number() == err::kFileNotFound) throw fail();
    throw;
  }
  ChangeSet::Entry whole;
  whole.kind = Kind::kPlayerFile;
  whole.bytes = copy->ReadAt(0, static_cast<size_t>(named.length));
  if (whole.bytes.size() != static_cast<size_t>(named.length) ||
      Crc32(whole.bytes) != named.checksum)
    throw fail();
  return whole;
}

void ClearJournal(SharedFile& journal, const fs::path& path) {
  // A journal with another name is read, never emptied through that name.
  if (journal.HasOtherNames()) {
    journal.Close();
    RemoveFileDurably(path);
    return;
  }
  journal.Truncate(0);
  journal.SyncData();
  journal.Close();
}

// Messages for one mailbox become one append: a second descriptor of a
// file this process holds locked would be refused by its own lock (and on
// NFS, closing it would drop the lock). The merged appends are copies,
// kept in `appends`, which the commit completes with each mailbox's
// length; every other entry is listed as it is.
EntryList MergeAppends(const std::vector<ChangeSet::Entry>& entries,
                       std::deque<ChangeSet::Entry>& appends) {
  EntryList merged;
  for (const auto& e : entries) {
    if (e.kind != Kind::kAppend) {
      merged.push_back(&e);
      continue;
    }
    const auto same = std::find_if(appends.begin(), appends.end(),
                                   [&](const auto& m) { return m.file == e.file; });
    if (same != appends.end()) {
      same->bytes.insert(same->bytes.end(), e.bytes.begin(), e.bytes.end());
      continue;
    }
    appends.push_back(e);
    merged.push_back(&appends.back());
  }
  return merged;
}

}  // namespace

void ChangeSet::WriteRecord(int number, const PlayerRecordBytes& bytes) {
  Entry e;
  e.kind = Kind::kRecord;
  e.number = number;
  e.bytes.assign(bytes.begin(), bytes.end());
  entries_.push_back(std::move(e));
}

uint32_t ChangeSet::ReplacePlayerFile(std::vector<uint8_t> content) {
  Entry e;
  e.kind = Kind::kPlayerFile;
  e.bytes = std::move(content);
  const uint32_t checksum = Crc32(e.bytes);
  e.checksum = checksum;
  entries_.push_back(std::move(e));
  return checksum;
}

void ChangeSet::AppendToMailbox(fs::path mailbox, std::string text) {
  Entry e;
  e.kind = Kind::kAppend;
  e.file = std::move(mailbox);
  e.bytes.assign(text.begin(), text.end());
  entries_.push_back(std::move(e));
}

void ChangeSet::ReplaceFile(fs::path file, std::string content) {
  Entry e;
  e.kind = Kind::kReplace;
  e.file = std::move(file);
  e.bytes.assign(content.begin(), content.end());
  entries_.push_back(std::move(e));
}

void ChangeSet::RemoveFile(fs::path file) {
  Entry e;
  e.kind = Kind::kRemove;
  e.file = std::move(file);
  entries_.push_back(std::move(e));
}

namespace {
std::vector<uint8_t> EncodeEntries(const EntryList& entries);
}  // namespace

std::vector<uint8_t> EncodeJournal(const ChangeSet& changes) {
  return EncodeEntries(ListOf(changes.Entries()));
}

namespace {

std::vector<uint8_t> EncodeEntries(const EntryList& entries) {
  size_t size = kMagic.size() + 8;
  for (const ChangeSet::Entry* e : entries)
    size += 1 + 2 + 8 + 8 + 8 + 4 + e->file.native().size() + e->bytes.size();
  Writer w;
  w.out.reserve(size);
  w.out.assign(kMagic.begin(), kMagic.end());
  w.Uint(entries.size(), 4);
  for (const ChangeSet::Entry* entry : entries) {
    const ChangeSet::Entry& e = *entry;
    w.U8(static_cast<uint8_t>(e.kind));
    switch (e.kind) {
      case Kind::kRecord:
        w.Uint(static_cast<uint64_t>(e.number), 2);
        w.Bytes(e.bytes);
        break;
      case Kind::kPlayerFile:
        w.Bytes(e.bytes);
        break;
      case Kind::kAppend:
        w.Path(e.file);
        w.Uint(static_cast<uint64_t>(e.lengthBefore), 8);
        w.Uint(e.identity.device, 8);
        w.Uint(e.identity.inode, 8);
        w.Bytes(e.bytes);
        break;
      case Kind::kReplace:
        w.Path(e.file);
        w.Bytes(e.bytes);
        break;
      case Kind::kRemove:
        w.Path(e.file);
        break;
      case Kind::kPlayerFileCopy:
        w.Uint(static_cast<uint64_t>(e.length), 8);
        w.Uint(e.checksum.value_or(0), 4);
        break;
    }
  }
  w.Uint(Crc32(w.out), 4);
  return std::move(w.out);
}

}  // namespace

bool DecodeJournal(std::span<const uint8_t> bytes, ChangeSet& into) {
  if (bytes.size() < kMagic.size() + 8 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
    return false;
  const std::span<const uint8_t> body = bytes.first(bytes.size() - 4);
  Reader tail(bytes.last(4));
  uint64_t crc = 0;
  if (!tail.Uint(crc, 4) || crc != Crc32(body)) return false;
  Reader r(body.subspan(kMagic.size()));
  uint64_t count = 0;
  if (!r.Uint(count, 4)) return false;
  std::vector<ChangeSet::Entry> entries;
  for (uint64_t i = 0; i < count; ++i) {
    ChangeSet::Entry e;
    uint64_t kind = 0, v = 0, sum = 0;
    if (!r.Uint(kind, 1)) return false;
    e.kind = static_cast<Kind>(kind);
    bool ok = false;
    switch (e.kind) {
      case Kind::kRecord:
        ok = r.Uint(v, 2) && r.Bytes(e.bytes) && v >= 1 && v <= INT16_MAX &&
             e.bytes.size() == kPlayerRecordSize;
        e.number = static_cast<int>(v);
        break;
      case Kind::kPlayerFile:
        ok = r.Bytes(e.bytes) && e.bytes.size() % kPlayerRecordSize == 0;
        break;
      case Kind::kAppend:
        ok = r.Path(e.file) && r.Uint(v, 8) && r.Uint(e.identity.device, 8) &&
             r.Uint(e.identity.inode, 8) && r.Bytes(e.bytes) && GameOwnFile(e.file) &&
             v <= INT64_MAX;
        e.lengthBefore = static_cast<int64_t>(v);
        break;
      case Kind::kReplace:
        ok = r.Path(e.file) && r.Bytes(e.bytes) && GameOwnFile(e.file);
        break;
      case Kind::kRemove:
        ok = r.Path(e.file) && GameOwnFile(e.file);
        break;
      case Kind::kPlayerFileCopy:
        ok = r.Uint(v, 8) && r.Uint(sum, 4) && v % kPlayerRecordSize == 0 && v <= kLargestJournal;
        e.length = static_cast<int64_t>(v);
        e.checksum = static_cast<uint32_t>(sum);
        break;
    }
    if (!ok) return false;
    entries.push_back(std::move(e));
  }
  if (!r.AtEnd()) return false;
  into.entries_ = std::move(entries);
  return true;
}

uint32_t ChecksumOf(std::span<const uint8_t> bytes) { return Crc32(bytes); }

bool RecordStraddlesPage(int number) {
  const auto first = static_cast<size_t>(RecordOffset(number));
  return first / kPageSize != (first + kPlayerRecordSize - 1) / kPageSize;
}

void CommitChanges(SharedFile& playerFile, const fs::path& gameDir, const ChangeSet& changes,
                   const ShareRetry& retry, Clock& clock) {
  if (changes.Empty()) return;
  for (const auto& e : changes.Entries())
    if (e.kind != Kind::kRecord && e.kind != Kind::kPlayerFile && !GameOwnFile(e.file))
      throw RunTimeError(err::kBadFileName, 0, e.file.string());
  // The mailboxes stay locked from the measure of their length to the
  // append, so that no other message slips in between.
  std::deque<ChangeSet::Entry> appends;
  const EntryList entries = MergeAppends(changes.Entries(), appends);
  // A whole new player file goes into its copy first, and the journal
  // names the copy (one such file: a later one of the change stays in it).
  EntryList journaled = entries;
  ChangeSet::Entry copy;
  const auto whole = std::find_if(journaled.begin(), journaled.end(),
                                  [](const auto* e) { return e->kind == Kind::kPlayerFile; });
  if (whole != journaled.end()) {
    copy = WritePlayerFileCopy(gameDir, **whole, retry, clock);
    *whole = &copy;
  }
  Applied applied;
  std::vector<std::pair<const ChangeSet::Entry*, SharedFile>> boxes;
  for (ChangeSet::Entry& append : appends) {
    SharedFile box = OpenLocked(gameDir / append.file, retry, clock);
    append.lengthBefore = box.Size();
    append.identity = box.FileIdentity();
    // A mailbox created now needs its name on the disk as well.
    if (append.lengthBefore == 0) applied.directories.insert((gameDir / append.file).parent_path());
    boxes.emplace_back(&append, std::move(box));
  }
  SharedFile journal = WriteJournal(gameDir, EncodeEntries(journaled), retry, clock);
  // The records first, then the other files: no process sees a mailbox
  // gone before the record that retires its owner. The records go to the
  // disk while the other files are written; the journal, whole on the
  // disk until all of them are synced, completes what a power loss leaves.
  const bool wroteRecords = ApplyToPlayerFile(playerFile, entries);
  if (wroteRecords) playerFile.StartWriteback();
  for (auto& [append, box] : boxes) {
    box.Append(append->bytes);
    applied.mailboxes.push_back(std::move(box));
  }
  ApplyFileEntries(gameDir, entries, applied);
  if (wroteRecords) playerFile.SyncData();
  SyncApplied(applied);
  ClearJournal(journal, gameDir / kJournalFileName);
}

bool ChangesPending(const fs::path& gameDir) {
  std::error_code ec;
  const auto size = fs::file_size(gameDir / kJournalFileName, ec);
  return !ec && size != 0;
}

bool RecoverChanges(SharedFile& playerFile, const fs::path& gameDir, const ShareRetry& retry,
                    Clock& clock) {
  const fs::path path = gameDir / kJournalFileName;
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return false;
  SharedFile journal = OpenLocked(path, retry, clock);
  ChangeSet changes;
  const bool complete = journal.Size() <= static_cast<int64_t>(kLargestJournal) &&
                        DecodeJournal(journal.ReadAll(), changes);
  if (!complete) {
    // Cut off before it was whole: nothing else was changed yet.
    ClearJournal(journal, path);
    return false;
  }
  // Every named copy is read back before anything is applied.
  EntryList entries = ListOf(changes.Entries());
  std::deque<ChangeSet::Entry> copies;
  for (const ChangeSet::Entry*& e : entries) {
    if (e->kind != Kind::kPlayerFileCopy) continue;
    copies.push_back(ReadPlayerFileCopy(gameDir, *e, retry, clock));
    e = &copies.back();
  }
  Applied applied;
  const bool wroteRecords = ApplyToPlayerFile(playerFile, entries);
  if (wroteRecords) playerFile.StartWriteback();
  for (const auto& e : changes.Entries())
    if (e.kind == Kind::kAppend) ReplayAppend(gameDir, e, retry, clock, applied.mailboxes);
  ApplyFileEntries(gameDir, entries, applied);
  if (wroteRecords) playerFile.SyncData();
  SyncApplied(applied);
  ClearJournal(journal, path);
  return true;
}

}  // namespace soe
