#pragma once
// Finding, reading and replacing the BBS's files. The only part of the
// readers and writers that touches the file system: the readers themselves
// turn bytes or lines into a DoorUser and back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_file.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr char kReadErrorText[] = "Error reading System File!!";

// The file at `path` as written, or else the one whose last component
// matches it without regard to case (BBSes write DOOR.SYS and door.sys).
std::filesystem::path FindBbsFile(std::string_view path);

// `path` with its last `count` characters replaced by `tail`.
std::string ReplaceTail(std::string_view path, size_t count, std::string_view tail);

// The whole file; a failure is the run-time error of the system's answer
// (53 when missing) at `location`.
std::vector<uint8_t> ReadBbsFile(const std::filesystem::path& path, int location);

// A drop file the door cannot do without: when it cannot be read, the
// session shows "Error reading System File!!" and the error is 53 at
// `location`.
std::vector<uint8_t> ReadDropFileBytes(const std::filesystem::path& path, int location,
                                       DropFileContext& context);
TextDropFile ReadTextDropFile(const std::filesystem::path& path, size_t maxLines, int location,
                              DropFileContext& context);

// Record `number` (from 1) of a file of `size`-byte records: 63 for a
// number outside the file, 62 for a record cut short.
std::vector<uint8_t> RecordOf(std::span<const uint8_t> file, long long number, size_t size,
                              int location);

// Replaces the whole file in one rename, so a door killed mid-write leaves
// the BBS's old file whole. A link is followed: the file it names is
// replaced, keeping its owner and mode, and the link stays.
void ReplaceBbsFile(const std::filesystem::path& path, std::span<const uint8_t> content);

// Writes `record` over record `number` of a file that other programs share
// and may hold open (a BBS's user file): in place, under a lock on that
// record, nothing else changed; 63 when that record is not wholly in the
// file.
void WriteRecordInPlace(const std::filesystem::path& path, long long number,
                        std::span<const uint8_t> record, int location, Clock& clock);

// Puts `record` in place of record `number` of the file and replaces the
// file with the result; 63 when that record is not wholly in the file.
void ReplaceRecord(const std::filesystem::path& path, long long number,
                   std::span<const uint8_t> record, int location);

}  // namespace soe
