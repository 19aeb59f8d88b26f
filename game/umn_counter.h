#pragma once
// "umn.dat": the next free player number, one line " <n> " CR LF.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/records/game_files.h"
#include "platform/clock.h"
#include "platform/shared_file.h"

namespace soe {

std::string EncodeCounter(int16_t next);
// Leading blanks skipped, then the digits up to a blank or the line end;
// nothing when there is no number there or it does not fit 16 bits.
std::optional<int16_t> ParseCounter(std::string_view text);

// Creates the counter only if it is missing, in one exclusive create, so
// two nodes starting together cannot reset it. `next` is the number it
// starts with. False when it already existed.
bool CreateCounterIfMissing(const std::filesystem::path& gameDir, int16_t next);

// Hands out the next player number: reads it and writes the one after it
// within one exclusive open, the new value going in by rename so that a
// crash never leaves the file empty. An unreadable counter is a run-time
// error.
int16_t TakeNextPlayerNumber(const std::filesystem::path& gameDir, const ShareRetry& retry,
                             Clock& clock);

}  // namespace soe
