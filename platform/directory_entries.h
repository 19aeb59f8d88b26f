#pragma once
// Changes of names in a directory: rename, link and unlink of one entry,
// and the sync that makes them durable. The caller syncs the directory
// once after the changes that must survive a power loss together.

#include <filesystem>
#include <string>
#include <vector>

namespace soe {

// Throws RunTimeError when the directory cannot be opened or synced: a
// change of a name that did not reach the disk can come undone.
void SyncDirectory(const std::filesystem::path& dir);

// rename(2); false when `from` does not exist. Other failures throw.
bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to);

// A second name `name` for the file `existing` (a hard link); false when
// `existing` does not exist. Other failures, `name` existing among them,
// throw.
bool LinkEntry(const std::filesystem::path& existing, const std::filesystem::path& name);

// unlink(2); false when there was nothing to remove. Other failures throw.
bool RemoveEntry(const std::filesystem::path& path);

// Removes each of `names` (plain names, no directory) from `dir` as
// remove(3) would, through one descriptor of the directory: a night's
// retired mailboxes cost one look-up of their directory, not one each.
// Names that are not there are no error; other failures throw.
void RemoveEntriesIn(const std::filesystem::path& dir, const std::vector<std::string>& names);

// True when something (of any kind, links too) is at `path`.
bool EntryExists(const std::filesystem::path& path);

}  // namespace soe
