#pragma once
// What `soemaint --help` prints.

#include <string>
#include <string_view>
#include <vector>

namespace soe {

// Only "--help" as the whole command line asks, so "/M" and the menu keep
// their meaning.
bool AsksForMaintUsage(const std::vector<std::string>& args);

std::string_view MaintUsage();

}  // namespace soe
