#pragma once
// A node configuration and a DOOR.SYS for a remote caller, and a started
// session over them: the common ground of the framework tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/session_harness.h"

namespace soe::test {

// A caller on COM1, node 3, who logged on at 09:55 with 60 minutes left.
inline std::vector<std::string> DoorSysLines() {
  return {"COM1:",
          "38400",
          "8",
          "3",
          "38400",
          "Y",
          "N",
          "Y",
          "N",
          "Jane Smith",
          "Springfield, IL",
          "555-123-4567",
          "555-765-4321",
          "SECRET",
          "110",
          "42",
          "03/12/26",
          "3600",
          "60",
          "GR",
          "24",
          "N",
          "1,2,3",
          "1",
          "12/31/99",
          "17",
          "Z",
          "5",
          "12",
          "100",
          "9999",
          "01/01/70",
          "/srv/bbs/",
          "/srv/bbs/gen/",
          "Sam Sysop",
          "Janey",
          "00:00",
          "Y",
          "Y",
          "Y",
          "7",
          "0",
          "03/12/26",
          "09:55",
          "08:00",
          "999",
          "0",
          "1024",
          "2048",
          "A regular",
          "3",
          "0"};
}

inline std::string JoinLines(const std::vector<std::string>& lines,
                             const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Writes NODE1.CFG naming `dropName` in the scratch directory.
inline void WriteNodeConfig(SessionHarness& h, const std::string& dropName) {
  h.dir.Write("NODE1.CFG", (h.dir / dropName).string() + "\r\nThe Keep, Inc\r\nSam\r\nSysop\r\n");
}

// Writes the configuration and the DOOR.SYS and runs the start-up; the
// game's own settings come first, as the game sets them.
inline void StartDoorSysSession(SessionHarness& h, std::vector<std::string> extraArgs = {},
                                const std::string& doorSys = JoinLines(DoorSysLines())) {
  WriteNodeConfig(h, "door.sys");
  h.dir.Write("door.sys", doorSys);
  h.door->SetIdentity({.name = "Sagas", .version = " v2.1", .keyboardTimeout = 240});
  std::vector<std::string> args{"NODE1.CFG"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  h.door->DoorStartup(args);
}

// A session set up by hand for the status line and key tests: node 3,
// local keyboard only, display on, ANSI, door started at 10:00.
inline void PrepareLocalCaller(DoorSession& door) {
  door.SetIdentity({.name = "Sagas", .version = " v2.1", .keyboardTimeout = 240});
  door.user().userName = "Jane Smith";
  door.user().connectSpeed = "38400";
  door.user().nodeNumber = 3;
  door.user().minutesLeft = 60;
  door.user().logonTime = "09:55";
  door.user().logonMinute = 9 * 60 + 55;
  door.user().lastDateOn = "03-12-26";
  door.user().securityLevel = 110;
  door.user().timesOn = 42;
  door.user().localMode = true;
  door.user().localDisplay = true;
  door.user().ansiOn = door.user().colorOn = true;
  door.user().dropFileType = dropfile::kDoorSys;
  door.accounts().SetDoorStartMinute(10 * 60);
  door.LeaveCallEndToDoor();
}

}  // namespace soe::test
