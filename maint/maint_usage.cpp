/*
 * Recognises the request for help and supplies its text, touching neither the game's files nor the
 * console.
 */
#include "maint/maint_usage.h"

namespace soe {

// The match is exact, unlike that of "/M": "--HELP", or "--help" with a second argument, does not
// count. RunMaintProgram does not ask this itself, so the question has to come before it.
bool AsksForMaintUsage(const std::vector<std::string>& args) {
  return args.size() == 1 && args.front() == "--help";
}

// The view points at a string literal, which lasts as long as the program, so callers may keep it.
std::string_view MaintUsage() {
  // The pieces join into one literal, so each line carries its own \n. The field names and limits
  // are typed out here, not taken from the table in player_fields.cpp: if level there went from 1
  // to 10 up to 12, "level (1 to 10)" would have to be changed by hand.
  return "soemaint, the maintenance program of Sagas of Eld. Run it in the game\n"
         "directory.\n"
         "\n"
         "Usage: soemaint /M       the nightly pass, unattended: everyone alive with full\n"
         "                         health, days of absence counted, players away 14\n"
         "                         days retired (their mailbox deleted)\n"
         "       soemaint          the menu on this terminal: the player editor\n"
         "                         (\"Future\"), who is playing (W), the nightly pass by\n"
         "                         hand, or the game reset (refused while anyone plays)\n"
         "       soemaint /L [text]\n"
         "                         lists the players, or those whose alias or user\n"
         "                         name holds text\n"
         "       soemaint /E <alias>\n"
         "                         shows one player's record\n"
         "       soemaint /E <alias> field=value ...\n"
         "                         changes the player: gold, experience (0 to\n"
         "                         2147483647), level (1 to 10), health (0 to 100),\n"
         "                         battles (0 to 2), fights (0 to 30), dead, drink,\n"
         "                         dice, hilo (Y or N)\n"
         "       soemaint /E <alias> retire\n"
         "                         retires the player as the nightly pass does\n"
         "       soemaint /W       lists who is in the game now, by node\n"
         "       soemaint --help   this text\n"
         "\n"
         "An alias with blanks goes in quotes; #<number> names a player by number. A\n"
         "change is refused while the player is in the game, and a value outside its\n"
         "field's limits is refused with nothing written: status 2 and one line on\n"
         "standard error.\n"
         "\n"
         "From cron, for example:\n"
         "  15 4 * * *  cd <game directory> && <bin directory>/soemaint /M\n"
         "\n"
         "Without a terminal /M prints plain lines, which cron mails; /L, /E and /W\n"
         "always print plain lines. A file error ends soemaint with status 1 and a line\n"
         "naming the file. The door's variables (SOE_COM<n>, SOE_CONSOLE, SOE_CHARSET)\n"
         "are not read by soemaint.\n";
}

}  // namespace soe
