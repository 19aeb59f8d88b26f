#pragma once
// What `soe --help` prints: the command lines a BBS starts the door with
// and the environment variables the door reads.

#include <string>
#include <string_view>
#include <vector>

namespace soe {

// Only "--help" as the whole command line asks: a BBS never starts the
// door so, and every command line a BBS does use keeps its meaning.
bool AsksForUsage(const std::vector<std::string>& args);

std::string_view DoorUsage();

}  // namespace soe
