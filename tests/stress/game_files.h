#pragma once
// The scratch game directory of a stress run, the maintenance program run
// on it, and the checks that need nothing but its files.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/records/mailbox.h"
#include "game/records/player_record.h"

namespace soe::stress {

// The built programs and the shipped assets, as the build names them.
std::filesystem::path SoePath();
std::filesystem::path SoemaintPath();

// A game directory as a sysop lays it out: the screens, knights.dat and an
// empty MAIL folder.
void PrepareGameDirectory(const std::filesystem::path& gameDir);

std::vector<PlayerRecord> ReadPlayers(const std::filesystem::path& gameDir);
std::optional<PlayerRecord> FindByAlias(const std::vector<PlayerRecord>& players,
                                        const std::string& alias);
// Writes `players` as the player file, byte by byte in its layout.
void WritePlayers(const std::filesystem::path& gameDir, const std::vector<PlayerRecord>& players);

// What is wrong with the files on their own: a player file that is not a
// whole number of parseable 129-byte records, player numbers that repeat
// or that the counter would hand out again, a mailbox that is not a whole
// number of eight-line messages. Empty when all is whole.
std::vector<std::string> CheckFilesWhole(const std::filesystem::path& gameDir);

// The messages still waiting for player `number`: its reading copy, then
// its mailbox, as the reader would show them.
std::vector<MailMessage> MessagesWaitingFor(const std::filesystem::path& gameDir, int number);

// Runs "soemaint /M" in `gameDir` to its end; its output goes to `log`.
// The exit status, or 128 + the signal.
int RunSoemaint(const std::filesystem::path& gameDir, const std::filesystem::path& log);

std::string ReadFileText(const std::filesystem::path& path);
// Today's date as the game stores it (mm-dd-yyyy, local time).
std::string TodayAsGameDate();

}  // namespace soe::stress
