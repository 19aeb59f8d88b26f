/*
 * Checks how the text of a node configuration turns into a NodeConfig, from the inside out: first
 * the expansion of the drop file line alone, then the parsing of whole texts, then reading from
 * disk. Variables come from a MapEnvironment passed in, so no case depends on the machine's own
 * environment. Bad input is expected as a RunTimeError, told apart by its number.
 */
#include "framework/node_config.h"

#include <gtest/gtest.h>

#include "platform/run_time_error.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

struct PlaceholderCase {
  const char* line;
  const char* chooser;  // upper-cased, picks the reader
  const char* open;     // as written, opened
};

TEST(NodeConfigTest, PlaceholdersAreReplacedByTheEnvironment) {
  MapEnvironment env(std::map<std::string, std::string>{
      {"PCBDRIVE", "C:"}, {"PCBDIR", "/srv/bbs/Node1"}, {"PCBNODE", "3"}, {"WCNODEID", "7"}});
  // The third case shows most rules at once: outer blanks go, the lower-case placeholder still
  // finds PCBNODE and becomes 3, and only the chooser is upper-cased. A name that is not a known
  // placeholder stays in the text.
  const PlaceholderCase cases[] = {
      {"%PCBDRIVE%\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
      {"%PCBDIR%/pcboard.sys", "/srv/bbs/Node1/PCBOARD.SYS", "/srv/bbs/Node1/pcboard.sys"},
      {"  /bbs/node%pcbnode%/door.sys  ", "/BBS/NODE3/DOOR.SYS", "/bbs/node3/door.sys"},
      // Each placeholder only once, its first occurrence.
      {"/n%PCBNODE%/%PCBNODE%/DOOR.SYS", "/N3/%PCBNODE%/DOOR.SYS", "/n3/%PCBNODE%/DOOR.SYS"},
      {"/wc/%WCNODEID%/Door.Sys", "/WC/7/DOOR.SYS", "/wc/7/Door.Sys"},
      {"%UNKNOWN%/DOOR.SYS", "%UNKNOWN%/DOOR.SYS", "%UNKNOWN%/DOOR.SYS"},
  };
  for (const auto& c : cases) {
    const DropFilePaths paths = ExpandDropFilePath(c.line, env);
    EXPECT_EQ(paths.chooser, c.chooser) << c.line;
    EXPECT_EQ(paths.open, c.open) << c.line;
  }
}

// A known placeholder whose variable is unset vanishes, leaving "/door.sys", unlike %UNKNOWN%,
// which stays.
TEST(NodeConfigTest, UnsetVariableGivesEmptyText) {
  MapEnvironment env;
  EXPECT_EQ(ExpandDropFilePath("%PCBDRIVE%/door.sys", env).open, "/door.sys");
}

TEST(NodeConfigTest, ReadsTheFourLinesWithAnyLineEnd) {
  MapEnvironment env;
  // The second text lacks a final line end and the third mixes both kinds. Lines three and four
  // are joined by one blank into the sysop's name.
  for (const char* text : {"/bbs/door.sys\r\n The Keep, Inc \r\nSam\r\nSysop\r\n",
                           "/bbs/door.sys\n The Keep, Inc \nSam\nSysop",
                           "/bbs/door.sys\r\n The Keep, Inc \nSam\r\nSysop\n"}) {
    const NodeConfig config = ParseNodeConfig(text, env);
    EXPECT_EQ(config.dropFilePath, "/BBS/DOOR.SYS");
    EXPECT_EQ(config.dropFileOpenPath, "/bbs/door.sys");
    EXPECT_EQ(config.bbsName, "The Keep, Inc");  // a comma stays whole
    EXPECT_EQ(config.sysopName, "Sam Sysop");
    EXPECT_FALSE(config.hasPortLine);
    EXPECT_FALSE(config.hasNodeLine);
  }
}

// The flags tell an absent line from a number. Blanks around a number are dropped, and -4 comes
// through unchanged.
TEST(NodeConfigTest, PortAndNodeLinesWhenPresent) {
  MapEnvironment env;
  const NodeConfig five = ParseNodeConfig("/bbs/GTUSER.BBS\nB\nS\nL\n2\n", env);
  EXPECT_TRUE(five.hasPortLine);
  EXPECT_EQ(five.portLine, 2);
  EXPECT_FALSE(five.hasNodeLine);
  const NodeConfig six = ParseNodeConfig("/bbs/GTUSER.BBS\nB\nS\nL\n 3 \n-4\n", env);
  EXPECT_EQ(six.portLine, 3);
  EXPECT_TRUE(six.hasNodeLine);
  EXPECT_EQ(six.nodeLine, -4);
}

TEST(NodeConfigTest, FewerThanFourLinesIsInputPastEnd) {
  MapEnvironment env;
  // Three lines with a closing line end still count as three, not as three and an empty fourth.
  for (const char* text : {"", "/bbs/door.sys\r\nBBS\r\nSam\r\n", "/bbs/door.sys\nBBS\nSam"}) {
    try {
      ParseNodeConfig(text, env);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), err::kInputPastEnd);
    }
  }
}

TEST(NodeConfigTest, MissingFileIsFileNotFound) {
  test::ScratchDir dir;
  MapEnvironment env;
  try {
    ReadNodeConfig(dir / "NODE9.CFG", env);
    ADD_FAILURE() << "a missing file was read";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
}

}  // namespace
}  // namespace soe
