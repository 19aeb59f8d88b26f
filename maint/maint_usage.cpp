#include "maint/maint_usage.h"

namespace soe {

bool AsksForMaintUsage(const std::vector<std::string>& args) {
  return args.size() == 1 && args.front() == "--help";
}

std::string_view MaintUsage() {
  return "soemaint, the maintenance program of Sagas of Eld. Run it in the game\n"
         "directory.\n"
         "\n"
         "Usage: soemaint /M       the nightly pass, unattended: everyone alive with full\n"
         "                         health, days of absence counted, players away 14\n"
         "                         days retired (their mailbox deleted)\n"
         "       soemaint          the menu on this terminal: the nightly pass by hand,\n"
         "                         or the game reset (refused while anyone plays)\n"
         "       soemaint --help   this text\n"
         "\n"
         "From cron, for example:\n"
         "  15 4 * * *  cd <game directory> && <bin directory>/soemaint /M\n"
         "\n"
         "Without a terminal /M prints plain lines, which cron mails. A file error ends\n"
         "soemaint with status 1 and a line naming the file. The door's variables\n"
         "(SOE_COM<n>, SOE_CONSOLE, SOE_CHARSET) are not read by soemaint.\n";
}

}  // namespace soe
