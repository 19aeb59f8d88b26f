#pragma once
// What killed processes leave in the game directory and MAIL: the hidden
// new copy of a replace that never reached its rename. `soe` at start-up
// and the nightly pass both clear them, taking only those whose process is
// gone (platform/sibling_temp_files.h).

#include <filesystem>

namespace soe {

void RemoveLeftoverTempFiles(const std::filesystem::path& gameDir);

}  // namespace soe
