/*
 * Recognises a request for help and supplies the text that answers it. Both functions are
 * stateless, so they can run before any session exists.
 */
#include "framework/door_usage.h"

namespace soe {

// The size test comes first, so front() is not called on an empty list. The match is exact:
// {"--help"} gives true, {"--HELP"} and {"NODE1.CFG", "--help"} give false.
bool AsksForUsage(const std::vector<std::string>& args) {
  return args.size() == 1 && args.front() == "--help";
}

// The view refers to a string literal, which lives as long as the program, so it may be kept
// without copying. Each line carries its own line end, the last included.
std::string_view DoorUsage() {
  return "Sagas of Eld, a door game for BBSes. Run it in the game directory.\n"
         "\n"
         "Usage: soe NODE<n>.CFG          the caller is on the serial line of the drop\n"
         "                                file's COM port (a DOOR32.SYS: on the socket or\n"
         "                                terminal its handle names, else standard I/O)\n"
         "       soe NODE<n>.CFG /FD      the caller is on standard input and output\n"
         "       soe LOCAL                a game at this terminal, without a BBS\n"
         "       soe --help               this text\n"
         "\n"
         "NODE<n>.CFG is the node's configuration file: line 1 the path of the drop file\n"
         "the BBS writes for the node, line 2 the BBS's name, lines 3 and 4 the sysop's\n"
         "first and last name. Drop files read: DOOR32.SYS, DOOR.SYS, DORINFOx.DEF,\n"
         "CALLINFO.BBS, PCBOARD.SYS, USERS.SYS, SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS,\n"
         "TRIBBS.SYS. An interrupt switch (/5, %IRQ%) is accepted and has no effect.\n"
         "\n"
         "Environment:\n"
         "  SOE_COM<n>    device of COM port n (default /dev/ttyS<n-1>)\n"
         "  SOE_CONSOLE   terminal device for the sysop's view of a remote call\n"
         "  SOE_CHARSET   utf8: the caller's terminal shows UTF-8 (default: CP437)\n"
         "\n"
         "A running node's console is reached with \"soewatch <n>\". Errors are logged\n"
         "to sagas.err and LINTEL.ERR in the game directory. The sysop's guide is\n"
         "SYSOP.md, installed with the documentation.\n";
}

}  // namespace soe
