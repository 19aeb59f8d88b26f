/*
 * Exercises a door session from its arguments to its exit: which link the start-up opens, what it
 * holds about the caller, what the exit writes back, and what a start that cannot go on shows and
 * logs. A test first writes the node configuration and the drop file into the harness's scratch
 * directory, because DoorStartup reads them from there, and then looks at the recorded link
 * requests, the screens and the files. Calls that end the session, DoorExit as well as a failing
 * DoorStartup, run inside RunUntilExit, which hands back the exit status. Time comes from the
 * harness clock, so minutes in the door pass by Advance and not by waiting.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "dropfiles/text_drop_file.h"
#include "framework/command_line.h"
#include "platform/system_link_factory.h"
#include "tests/framework/session_fixture.h"

namespace soe::test {
namespace {

// Joins the screen rows, counted from 1, with a line feed after each. A search in the result
// therefore finds a message only if it lies within one row; text that runs over two rows has to be
// looked for in pieces.
std::string ScreenText(const LocalScreen& screen) {
  std::string all;
  for (int r = 1; r <= kScreenRows; ++r) all += screen.RowText(r) + "\n";
  return all;
}

// One argument list and what the parser must make of it; an irq of 0 means that no number was
// given.
struct CommandLineCase {
  std::vector<std::string> args;
  bool local;
  bool fossil;
  int irq;
};

TEST(CommandLineTest, SwitchesAreWholeWordsAfterThePath) {
  // The variable supplies the 7 that the "*%IRQ%" case expects.
  MapEnvironment env(std::map<std::string, std::string>{{"IRQ", "7"}});
  // A switch may share an argument with another one, as in "/fd local", and letter case does not
  // matter. "LOCAL" counts even as the first argument, where a path usually stands, but
  // "/5/NODE1.CFG" must not give interrupt 5, and "/FDX" and "/5a" are not switches with something
  // left over.
  const CommandLineCase cases[] = {
      {{"NODE1.CFG", "/FD"}, false, true, 0},
      {{"NODE1.CFG", "/5"}, false, false, 5},
      {{"NODE1.CFG", "/10"}, false, false, 10},
      {{"NODE1.CFG", "*%IRQ%"}, false, false, 7},
      {{"NODE1.CFG", "/fd local"}, true, true, 0},
      {{"LOCAL"}, true, false, 0},
      {{"node1.cfg", "Local"}, true, false, 0},
      // Paths never hold switches, however they are spelt.
      {{"/usr/local/bbs/NODE1.CFG"}, false, false, 0},
      {{"/srv/fdoors/NODE1.CFG"}, false, false, 0},
      {{"/5/NODE1.CFG"}, false, false, 0},
      {{"NODE1.CFG", "/srv/local/x"}, false, false, 0},
      {{"NODE1.CFG", "/FDX", "/5a"}, false, false, 0},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, env);
    const std::string shown = c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0];
    EXPECT_EQ(line.localRun, c.local) << shown;
    EXPECT_EQ(line.fossil, c.fossil) << shown;
    EXPECT_EQ(line.irqNumber, c.irq) << shown;
  }
  // Blanks around the path are dropped.
  EXPECT_EQ(ParseCommandLine({" NODE1.CFG "}, env).configPath, "NODE1.CFG");
}

// The plain remote case: DOOR.SYS names COM1 and "/5" gives the interrupt, so one serial port
// request for port 1 must come out.
TEST(StartupTest, DoorSysCallerIsServedOnItsPort) {
  SessionHarness h;
  StartDoorSysSession(h, {"/5"});
  DoorSession& door = *h.door;
  EXPECT_EQ(door.user().userName, "Jane Smith");
  EXPECT_EQ(door.user().firstName, "Jane");
  EXPECT_FALSE(door.user().localMode);
  EXPECT_EQ(door.config().bbsName, "The Keep, Inc");
  EXPECT_EQ(door.dropFile().irqNumber(), 5);
  EXPECT_EQ(door.dropFile().useFossil(), 0);
  EXPECT_TRUE(door.supervisor().exitOnCallEnd());
  // Minutes since midnight: the harness clock starts at 10:00, and 10 * 60 = 600.
  EXPECT_EQ(door.accounts().doorStartMinute(), 600);
  // The size is asserted, not just expected, because the next lines read the first request, which
  // would be out of range in an empty list.
  ASSERT_EQ(h.links.requests.size(), 1u);
  EXPECT_EQ(h.links.requests[0].kind, LinkRequest::Kind::kSerialPort);
  EXPECT_EQ(h.links.requests[0].comPort, 1);
  EXPECT_EQ(door.portStatus(), 0x1954);
  EXPECT_NE(door.link(), nullptr);
  // Only the first 20 characters of the status row are compared: 11 up to the name and then 9 of
  // "Jane Smith", which is why its last letter is absent here.
  EXPECT_EQ(door.screen().RowText(24).substr(0, 20), "3 (38400E) Jane Smit");
}

// The switch outweighs the port in the drop file: DOOR.SYS still says COM1, yet standard input and
// output are asked for and the interrupt stays 0.
TEST(StartupTest, FossilSwitchTakesStandardIo) {
  SessionHarness h;
  StartDoorSysSession(h, {"/fd"});
  ASSERT_EQ(h.links.requests.size(), 1u);
  EXPECT_EQ(h.links.requests[0].kind, LinkRequest::Kind::kStandardIo);
  EXPECT_EQ(h.door->dropFile().useFossil(), 1);
  EXPECT_EQ(h.door->dropFile().irqNumber(), 0);
}

TEST(StartupTest, LocalRunReadsNothingAndOpensNoLink) {
  // NODE9.CFG is never written, so the second list also shows that a local run does not need the
  // configuration it names.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"LOCAL"}, std::vector<std::string>{"NODE9.CFG", "local"}}) {
    SessionHarness h;
    h.door->DoorStartup(args);
    EXPECT_TRUE(h.door->RunsLocally());
    EXPECT_EQ(h.door->user().userName, "SysOp");
    EXPECT_EQ(h.door->user().minutesLeft, 999);
    // The harness clock's own date, 03-14-2026, as six digits without separators.
    EXPECT_EQ(h.door->user().lastDateOn, "031426");
    EXPECT_TRUE(h.door->user().localMode);
    EXPECT_EQ(h.door->config().bbsName, "Local");
    EXPECT_TRUE(h.links.requests.empty());
    // A local run ends without touching any drop file.
    EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("Y"); }), 0);
    EXPECT_NE(ScreenText(h.door->screen()).find("Returning you to DOS"), std::string::npos);
  }
}

struct Door32Case {
  LinkFactory::DescriptorKind kind;
  LinkRequest::Kind expected;
};

TEST(StartupTest, Door32LinkFollowsWhatTheDescriptorIs) {
  const Door32Case cases[] = {
      {LinkFactory::DescriptorKind::kSocket, LinkRequest::Kind::kDescriptor},
      {LinkFactory::DescriptorKind::kTerminal, LinkRequest::Kind::kDescriptor},
      {LinkFactory::DescriptorKind::kClosed, LinkRequest::Kind::kStandardIo},
      {LinkFactory::DescriptorKind::kOther, LinkRequest::Kind::kStandardIo},
  };
  for (const auto& c : cases) {
    SessionHarness h;
    // The key 5 is the descriptor number on the second line of the DOOR32.SYS below; the two must
    // agree for the case to mean anything.
    h.links.kinds[5] = c.kind;
    WriteNodeConfig(h, "DOOR32.SYS");
    // Comm type 0 ("local") with a live socket: the descriptor decides.
    h.dir.Write("DOOR32.SYS", "0\n5\n38400\nSome BBS 1.0\n17\nJane Smith\nJaney\n110\n60\n1\n3\n");
    h.door->DoorStartup({"NODE1.CFG"});
    ASSERT_EQ(h.links.requests.size(), 1u);
    EXPECT_EQ(h.links.requests[0].kind, c.expected);
    if (c.expected == LinkRequest::Kind::kDescriptor) {
      EXPECT_EQ(h.links.requests[0].descriptor, 5);
    }
    EXPECT_FALSE(h.door->user().localMode);
  }
}

// Unlike the tests around it, this one uses a real link factory and a real socket pair: the door
// gets pair[0] through the drop file and the test plays the caller on pair[1].
TEST(StartupTest, Door32CallerIsServedOverTheInheritedSocket) {
  SessionHarness h;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  SystemLinkFactory links(h.clock, h.environment);
  // Replaces the harness's door, since the link factory is given when a session is built.
  h.door = std::make_unique<DoorSession>(
      DoorPlatform{h.clock, h.console, links, h.environment, h.random, h.dir.path()});
  WriteNodeConfig(h, "door32.sys");
  const std::string door32 =
      "2\n" + std::to_string(pair[0]) + "\n38400\nSome BBS\n17\nJane Smith\nJaney\n110\n60\n1\n3\n";
  h.dir.Write("door32.sys", door32);
  h.door->DoorStartup({"NODE1.CFG"});
  h.door->user().ansiOn = true;
  h.door->DoorPrint("Hello, Jane", 15, 0, 0, 0, 5, 1, 0, 0, 0, 0);
  // The text goes out once the door waits for the caller's key.
  ASSERT_EQ(write(pair[1], "x", 1), 1);
  h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
  EXPECT_EQ(h.door->lineInput().answer(), "x");
  char buffer[4096];
  std::string seen;
  // A stream socket keeps no message boundaries, so the text may arrive in several reads and with
  // control sequences before it. The reads are gathered until it is complete; a closed socket or
  // an error gives 0 or less and ends the test instead of looping on.
  while (seen.find("Hello, Jane") == std::string::npos) {
    const ssize_t n = read(pair[1], buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    seen.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("N"); }), 0);
  EXPECT_EQ(h.dir.Read("door32.sys"), door32);  // BBSes do not read it back
  close(pair[0]);
  close(pair[1]);
}

// A remote call on port 0 (SFDOORS.DAT line 6, TRIBBS.SYS line 12) without
// "/FD" has no port to open: it plays on as a local call does, and the
// drop file is written back at the end.
TEST(StartupTest, PortZeroOnARemoteCallOpensNoPort) {
  // Line numbers here count from 1, as SplitDropFileLines' Line does in the checks below.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    size_t portLine;  // the line that comes back with the minutes left
    size_t minutesLine;
  };
  const Case cases[] = {
      {"SFDOORS.DAT",
       {"42",       "Ada Lovelace",
        "SECRET",   "Ada",
        "9600",     "0",
        "60",       "0",
        "",         "TRUE",
        "110",      "0",
        "0",        "90",
        "34500",    "0",
        "",         "",
        "",         "",
        "FALSE",    "",
        "",         "2",
        "0",        "0",
        "0",        "0",
        "0",        "0",
        "555-0100", "London"},
       6,
       7},
      {"TRIBBS.SYS",
       {"42", "Ada Lovelace", "SECRET", "110", "N", "Y", "60", "555-0100", "London", "12-10-15",
        "2", "0", "9600", "38400", "", "Y", "Example BBS", "Sam Sysop"},
       12,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionHarness h;
    WriteNodeConfig(h, c.name);
    h.dir.Write(c.name, JoinLines(c.lines));
    h.door->supervisor().SetKeyboardTimeout(240);
    h.door->DoorStartup({"NODE1.CFG"});
    // The call still counts as remote although there is no link; only the way it is served
    // resembles a local call.
    EXPECT_FALSE(h.door->user().localMode);
    EXPECT_EQ(h.door->user().comPort, 0);
    EXPECT_TRUE(h.links.requests.empty());
    EXPECT_EQ(h.door->link(), nullptr);
    h.door->DoorPrint("Hello, Ada", 15, 0, 0, 0, 5, 1, 0, 0, 0, 0);
    // With no link open, the answer can only come from the local keyboard.
    h.console.Press('x');
    h.door->DoorInput(1, 0, 0, 0, 1, "", 0, 0, 0, 0, 0);
    EXPECT_EQ(h.door->lineInput().answer(), "x");
    EXPECT_EQ(h.door->supervisor().carrierDropped(), 0);
    // Advance takes seconds: ten minutes pass, so the 60 minutes in the file come back as 50.
    h.clock.Advance(10 * 60);
    EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("Y"); }), 0);
    const std::string written = h.dir.Read(c.name);
    const auto back = SplitDropFileLines(
        std::span(reinterpret_cast<const uint8_t*>(written.data()), written.size()), 99);
    EXPECT_EQ(back.Line(c.portLine), "0");
    EXPECT_EQ(back.Line(c.minutesLine), "50");
    EXPECT_FALSE(h.dir.Exists("LINTEL.ERR"));
  }
}

TEST(StartupTest, MissingFossilDriverEndsThroughDoorExit) {
  SessionHarness h;
  h.links.failOpen = true;
  // The start-up itself ends the session here, so it has to run inside RunUntilExit. The status is
  // 0, where the start-ups further down that cannot go on give 1.
  const int status = h.RunUntilExit([&] { StartDoorSysSession(h, {"/FD"}); });
  EXPECT_EQ(status, 0);
  EXPECT_NE(h.door->screen().RowText(10).find("Fossil driver not initialized!"), std::string::npos);
}

TEST(StartupTest, ExitWritesDoorSysBackByteForByte) {
  SessionHarness h;
  StartDoorSysSession(h);
  h.clock.Advance(10 * 60);
  EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("N"); }), 0);
  auto expected = DoorSysLines();
  expected[16] = "03-12-26";  // the date in its held form
  expected[17] = "3000";      // the seconds the caller has now
  expected[18] = "50";        // 60 minutes less 10 in the door
  EXPECT_EQ(h.dir.Read("door.sys"), JoinLines(expected));
  EXPECT_TRUE(h.caller.closed());
  // "N" leaves out the farewell; the farewell test below passes "y" and gets it.
  EXPECT_EQ(h.caller.received().find("Thank you"), std::string::npos);
  EXPECT_FALSE(h.dir.Exists("LINTEL.ERR"));
}

TEST(StartupTest, ExitWithoutAKnownDropFileSaysItWroteNothing) {
  SessionHarness h;
  StartDoorSysSession(h);
  const std::string before = h.dir.Read("door.sys");
  // Type 0 is set only after a good start, so the exit has a file on disk but no format to write
  // it in.
  h.door->user().dropFileType = 0;
  EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("N"); }), 0);
  // Offset 19 in the row text is screen column 20, because the columns count from 1.
  EXPECT_EQ(h.door->screen().RowText(20).substr(19, 27), "Error writing System File!!");
  EXPECT_EQ(h.door->screen().At(8, 20).ch, '#');  // the ERROR! banner's first dot
  EXPECT_EQ(h.dir.Read("door.sys"), before);
}

// Runs the farewell as plain text and with ANSI. Without ANSI the centring must show up as blanks
// in the bytes sent; with it, positions and colours are read from the caller's screen. The drop
// file has bare line feeds this time, to see that the exit keeps them.
TEST(StartupTest, FarewellForCallersWithAndWithoutAnsi) {
  for (bool ansi : {false, true}) {
    SessionHarness h;
    StartDoorSysSession(h, {}, JoinLines(DoorSysLines(), "\n"));
    h.door->user().ansiOn = ansi;
    EXPECT_EQ(h.RunUntilExit([&] { h.door->DoorExit("y"); }), 0);
    const std::string& sent = h.caller.received();
    if (!ansi) {
      // (80 - 25) / 2 blanks stand in for centring.
      EXPECT_NE(sent.find(std::string(27, ' ') + "Thank you for using Sagas"), std::string::npos);
    } else {
      EXPECT_NE(h.caller.screen().RowText(2).find("Thank you for using Sagas"), std::string::npos);
    }
    // Centred on the 40 characters of "PLEASE WAIT WHILE The Keep, Inc RELOADS.".
    const std::string reloads = "Please wait while The Keep, Inc reloads.";
    if (!ansi) {
      EXPECT_NE(sent.find(std::string(20, ' ') + reloads), std::string::npos);
    } else {
      const LocalScreen& seen = h.caller.screen();
      // Stops at row 23 even if the text is nowhere; the assertion after it then fails, before any
      // colours are checked.
      int row = 1;
      while (row < 23 && seen.RowText(row).find(reloads) == std::string::npos) ++row;
      ASSERT_EQ(seen.RowText(row).find(reloads), 19u);  // column (80 - 40) / 2
      EXPECT_EQ(seen.At(row, 20).attr.fg, 11);          // "Please", bright cyan
      // "Please wait while " takes 18 columns from column 20, so the BBS name starts at 38.
      EXPECT_EQ(seen.At(row, 38).attr.fg, 13);          // the BBS name, bright magenta
    }
    // The file keeps the line end it came with.
    EXPECT_EQ(h.dir.Read("door.sys").find('\r'), std::string::npos);
  }
}

TEST(StartupTest, DetectGraphicsSeesTheCursorReport) {
  SessionHarness h;
  StartDoorSysSession(h);
  // The form in which an ANSI terminal reports its cursor: escape, row 12, column 1, "R". It
  // answers the "\x1b[6n" query looked for below.
  h.caller.Type("\x1b[12;1R", 0.3);
  // The caller has to stay on the line while the door waits for a report.
  h.caller.SetHangUpWhenDone(false);
  h.door->DetectGraphics();
  EXPECT_TRUE(h.door->user().ansiOn);
  EXPECT_NE(h.caller.received().find("\x1b[6n"), std::string::npos);
}

TEST(StartupTest, DetectGraphicsAsksTwiceThenLeavesAnsiAlone) {
  SessionHarness h;
  StartDoorSysSession(h);
  h.caller.SetHangUpWhenDone(false);
  const double before = h.clock.Monotonic();
  h.door->DetectGraphics();
  EXPECT_FALSE(h.door->user().ansiOn);
  // The clock is the harness's, so the 4 seconds are the total wait over both queries and take no
  // real time.
  EXPECT_DOUBLE_EQ(h.clock.Monotonic() - before, 4.0);
  const std::string& sent = h.caller.received();
  // The first and the last find differ only if the query was sent more than once.
  EXPECT_NE(sent.find("\x1b[6n"), sent.rfind("\x1b[6n"));
}

TEST(StartupTest, ShareRetryIsSet) {
  SessionHarness h;
  h.door->SetShareRetry(50, 2);
  EXPECT_EQ(h.door->shareRetries().retries, 50);
  // The pause is given in ticks of the PC timer, about 18.2 a second, so 2 ticks are roughly 0.11
  // seconds.
  EXPECT_NEAR(h.door->shareRetries().pauseSeconds, 2 / 18.2, 1e-9);
}

// --- start-ups that cannot go on ------------------------------------------

struct BadStart {
  // A session whose diagnostics go to a string, for start-ups that must fail. It rebuilds the
  // harness's door with the same parts plus that stream, so a test can compare what the screen
  // says with what the diagnostics say.
  SessionHarness h;
  std::ostringstream diagnostics;
  BadStart() {
    h.door = std::make_unique<DoorSession>(DoorPlatform{h.clock, h.console, h.links, h.environment,
                                                        h.random, h.dir.path(), &diagnostics});
  }
  // Returns the exit status; the tests below expect 1.
  int Start(std::vector<std::string> args) {
    return h.RunUntilExit([&] { h.door->DoorStartup(args); });
  }
  std::string Screen() const { return ScreenText(h.door->screen()); }
};

TEST(StartupFailureTest, NoConfigurationFileArgument) {
  // An argument of blanks only counts as no argument.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"  "}}) {
    BadStart s;
    EXPECT_EQ(s.Start(args), 1);
    EXPECT_EQ(s.h.door->screen().RowText(20).substr(19, 41),
              "No Configuration file has been specified!");
    // The banner's "E" has its top bar from its first column.
    EXPECT_EQ(s.h.door->screen().At(8, 20).ch, '#');
    EXPECT_EQ(s.h.door->screen().At(8, 20).attr.Byte(), 207);
    // No log entry is made for this error, unlike the ones in the next test.
    EXPECT_FALSE(s.h.dir.Exists("LINTEL.ERR"));
  }
}

struct ErrorLogCase {
  const char* name;
  const char* config;  // NODE1.CFG, or nullptr for none
  const char* logLine;
};

TEST(StartupFailureTest, ConfigurationAndDropFileErrorsAreLogged) {
  // The times show how far each start got. The clock begins at 10:00:00, so the handler's 2
  // seconds alone give 10:00:02, while the reader's 4 seconds on top give 10:00:06. Three lines
  // are too few for a configuration; with the fourth the start goes on to the drop file.
  const ErrorLogCase cases[] = {
      {"missing configuration", nullptr,
       "Lintel: ERROR #  53  in Line 0  ON 03-14-2026 AT 10:00:02\r\n"},
      {"three lines", "door.sys\r\nBBS\r\nSam\r\n",
       "Lintel: ERROR #  62  in Line 0  ON 03-14-2026 AT 10:00:02\r\n"},
      // The reader shows its message for 4 seconds, the handler for 2.
      {"missing drop file", "door.sys\r\nBBS\r\nSam\r\nSysop\r\n",
       "Lintel: ERROR #  53  in Line 30  ON 03-14-2026 AT 10:00:06\r\n"},
  };
  for (const auto& c : cases) {
    BadStart s;
    if (c.config != nullptr) s.h.dir.Write("NODE1.CFG", c.config);
    EXPECT_EQ(s.Start({"NODE1.CFG"}), 1) << c.name;
    EXPECT_EQ(s.h.dir.Read("LINTEL.ERR"), c.logLine) << c.name;
    // A failed start must not leave a new drop file behind.
    EXPECT_FALSE(s.h.dir.Exists("door.sys")) << c.name;
    EXPECT_TRUE(s.h.links.requests.empty()) << c.name;
    EXPECT_NE(s.diagnostics.str().find("soe: "), std::string::npos) << c.name;
  }
}

TEST(StartupFailureTest, UnknownDropFileName) {
  // An empty first line and a path whose file name is no known drop file end in the same message.
  for (const char* line1 : {"", "/bbs/NODE1.TXT"}) {
    BadStart s;
    s.h.dir.Write("NODE1.CFG", std::string(line1) + "\r\nBBS\r\nSam\r\nSysop\r\n");
    EXPECT_EQ(s.Start({"NODE1.CFG"}), 1);
    const std::string screen = s.Screen();
    EXPECT_NE(
        screen.find("Configuration error!  You must specify the path to one of the following:"),
        std::string::npos);
    EXPECT_NE(
        screen.find("USERS.SYS, PCBOARD.SYS, DOOR.SYS, DOOR32.SYS, CALLINFO.BBS, USERINFO.DAT,"),
        std::string::npos);
    EXPECT_NE(screen.find("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS"),
              std::string::npos);
    EXPECT_NE(s.diagnostics.str().find("Configuration error!"), std::string::npos);
    EXPECT_FALSE(s.h.dir.Exists("LINTEL.ERR"));
    EXPECT_TRUE(s.h.links.requests.empty());
  }
}

TEST(StartupFailureTest, EmptyUserNameStopsAndWritesNothing) {
  BadStart s;
  auto lines = DoorSysLines();
  // Index 9 is the caller's name; blanks alone count as no name.
  lines[9] = "   ";
  const std::string fixture = JoinLines(lines);
  WriteNodeConfig(s.h, "door.sys");
  s.h.dir.Write("door.sys", fixture);
  EXPECT_EQ(s.Start({"NODE1.CFG"}), 1);
  EXPECT_NE(s.Screen().find("names no caller"), std::string::npos);
  EXPECT_NE(s.diagnostics.str().find("names no caller"), std::string::npos);
  EXPECT_EQ(s.h.dir.Read("door.sys"), fixture);
  EXPECT_TRUE(s.h.links.requests.empty());
}

}  // namespace
}  // namespace soe::test
