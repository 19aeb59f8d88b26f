#pragma once
// How soemaint takes "player.dat": opened read-write under the exclusive
// lock that every node honours, and a change that a killed node or pass
// left in the journal completed before anything is read. Every job of
// soemaint that reads or changes players goes through here.

#include <optional>
#include <vector>

#include "maint/maint_context.h"
#include "platform/shared_file.h"

namespace soe {

// Created empty when missing (the nightly pass always leaves a file).
SharedFile LockPlayerFile(const MaintContext& context);

// Nothing, and nothing created, when there is no player file: the
// editor's looks into a directory that is not the game's leave no file.
std::optional<SharedFile> LockPlayerFileIfPresent(const MaintContext& context);

// The whole file read under its lock; empty when there is none.
std::vector<uint8_t> ReadPlayerFile(const MaintContext& context);

}  // namespace soe
