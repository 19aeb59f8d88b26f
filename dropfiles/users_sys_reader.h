#pragma once
// USERS.SYS: the PCBOARD.SYS beside it, PCBOARD.DAT and the user file as
// for PCBOARD.SYS, then its own record of 258 bytes, or 285 (with the
// alias) from version 1500 on.

#include <cstddef>
#include <filesystem>

#include "dropfiles/binary_record.h"
#include "dropfiles/drop_file.h"

namespace soe {

inline constexpr size_t kUsersSysShortRecord = 258;
inline constexpr size_t kUsersSysLongRecord = 285;
inline constexpr int16_t kUsersSysAliasVersion = 1500;
// A step of the readers before the port is open, so an error is seen
// locally; distinct from PCBOARD.SYS so the log tells them apart.
inline constexpr int kUsersSysLocation = 60;

size_t UsersSysRecordSize(int16_t version);

// `record` is the whole record, of the size its version gives.
void ReadUsersSysRecord(RecordView record, DoorUser& user);

// The whole USERS.SYS reader over the files.
void ReadUsersSysFiles(const std::filesystem::path& path, DoorUser& user, DropFileContext& context);

}  // namespace soe
