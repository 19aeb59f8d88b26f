#pragma once
// Names in the game directory that the game and soemaint both use, beside
// "player.dat" (player_record.h) and MAIL (mailbox.h).

namespace soe {

// ONLINE/<number>.lck: a player's presence lock while a node plays them.
inline constexpr const char* kPresenceDirName = "ONLINE";
// The next free player number.
inline constexpr const char* kCounterFileName = "umn.dat";

}  // namespace soe
