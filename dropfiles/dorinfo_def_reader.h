#pragma once
// DORINFOx.DEF: up to 13 lines; the x of the file's name is the node.

#include <cstddef>
#include <string_view>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"
#include "platform/clock.h"

namespace soe {

inline constexpr size_t kDorinfoDefLines = 13;
inline constexpr int kDorinfoDefLocation = 40;

// `path` is the drop file's path as the reader choice saw it.
void ReadDorinfoDef(const TextDropFile& file, std::string_view path, const WallTime& now,
                    DoorUser& user);

// The node of a DORINFOx.DEF path: the one character x right after
// "DORINFO" in the file's name, 1-9 or A-Z in either case (DORINFO3.DEF
// node 3, DORINFOA.DEF node 10); any other name (DORINFO.DEF) is node 1.
int16_t DorinfoNodeFromPath(std::string_view path);

}  // namespace soe
