// Real nodes against what another user of the machine, or a caller the BBS
// lets in twice or under a doctored name, can do to a game directory: links
// planted in MAIL/ and ONLINE/, a second session of one character, names
// that pass for someone else's, a player file at its limit.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/stress/node_fixture.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

class HostileNeighbours : public RealNodes {
 protected:
  // The game directory as a careless sysop leaves it: MAIL and ONLINE
  // writable by every user of the machine.
  void OpenUpTheGameDirectory() {
    for (const fs::path& dir : {scratch.path(), game()}) ::chmod(dir.c_str(), 0755);
    fs::create_directories(game() / "ONLINE");
    for (const char* sub : {"MAIL", "ONLINE"}) ::chmod((game() / sub).c_str(), 0777);
  }

  // Plants a symbolic link as another user does; false when this machine
  // cannot run a command under a second uid.
  bool PlantLinkAsOtherUser(const fs::path& target, const fs::path& link) {
    if (::geteuid() != 0) return false;
    const std::string command = "setpriv --reuid=" + std::to_string(kOtherUser) +
                                " --regid=" + std::to_string(kOtherUser) +
                                " --clear-groups ln -s " + Quote(target.string()) + " " +
                                Quote(link.string()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    struct stat st {};
    return ::lstat(link.c_str(), &st) == 0 && st.st_uid == kOtherUser;
  }

  // Starts caller `index` and waits for the door to end on its own.
  int RunUntilTheDoorEnds(ScriptedClient& client) {
    client.WaitForHangUpByDoor();
    return client.WaitForExit();
  }

  std::string ErrorLog() const {
    return fs::exists(game() / "sagas.err") ? ReadFileText(game() / "sagas.err") : "";
  }
};

#define SKIP_WITHOUT_SECOND_UID(planted) \
  if (!(planted))                        \
  GTEST_SKIP() << "this machine cannot run a command as uid " << kOtherUser << " (setpriv as root)"

TEST_F(HostileNeighbours, MailboxLinkedToAFileOfTheDoorUserIsNeverShown) {
  AddCharacters(1);
  OpenUpTheGameDirectory();
  const fs::path secret = scratch.path() / "secret.txt";
  WriteFile(secret, "TOP SECRET\r\n1\r\nx\r\nx\r\nx\r\npassword hunter2\r\nx\r\nx\r\n");
  SKIP_WITHOUT_SECOND_UID(PlantLinkAsOtherUser(secret, game() / "MAIL" / "m1.dat"));

  ScriptedClient client(Node(0));
  EXPECT_EQ(RunUntilTheDoorEnds(client), 1);
  EXPECT_FALSE(client.SeenHas("TOP SECRET")) << client.ScreenDump();
  EXPECT_FALSE(client.SeenHas("hunter2")) << client.ScreenDump();
  EXPECT_TRUE(client.SeenHas("ERROR has occurred")) << client.ScreenDump();
  EXPECT_NE(ErrorLog().find("ERROR #75 "), std::string::npos) << ErrorLog();
  // The link may have been moved aside as the mailbox is, but nothing was
  // copied out of the file it names.
  for (const auto& entry : fs::directory_iterator(game() / "MAIL"))
    EXPECT_TRUE(entry.is_symlink()) << entry.path();
  EXPECT_EQ(ReadFileText(secret),
            "TOP SECRET\r\n1\r\nx\r\nx\r\nx\r\npassword hunter2\r\nx\r\nx\r\n");
}

TEST_F(HostileNeighbours, MessageToALinkedMailboxIsNotAppendedToTheFileItNames) {
  AddCharacters(2);
  OpenUpTheGameDirectory();
  const fs::path profile = scratch.path() / "profile";
  WriteFile(profile, "export PATH=/usr/bin\n");
  SKIP_WITHOUT_SECOND_UID(PlantLinkAsOtherUser(profile, game() / "MAIL" / "m2.dat"));

  ScriptedClient client(Node(0));
  CallerScript script(client, Log(0));
  script.replyToMessages = false;
  ASSERT_EQ(script.EnterGame(), CallerScript::Result::kAtMainMenu) << Problems(0);
  script.SendMail(MultiNodeRun::AliasOf(1));
  EXPECT_EQ(client.WaitForExit(), 1);
  EXPECT_EQ(ReadFileText(profile), "export PATH=/usr/bin\n");
  EXPECT_TRUE(fs::is_symlink(game() / "MAIL" / "m2.dat"));
  EXPECT_NE(ErrorLog().find("ERROR #75 "), std::string::npos) << ErrorLog();
}

TEST_F(HostileNeighbours, PresenceLockLinkedElsewhereCreatesNothingThere) {
  AddCharacters(1);
  OpenUpTheGameDirectory();
  const fs::path elsewhere = scratch.path() / "made-by-the-door";
  SKIP_WITHOUT_SECOND_UID(PlantLinkAsOtherUser(elsewhere, game() / "ONLINE" / "1.lck"));
  const std::string before = ReadFileText(game() / "player.dat");

  ScriptedClient client(Node(0));
  EXPECT_EQ(RunUntilTheDoorEnds(client), 1);
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(ReadFileText(game() / "player.dat"), before);
  EXPECT_NE(ErrorLog().find("ERROR #75 "), std::string::npos) << ErrorLog();
}

// Sysops link node directories: the BBS reads the minutes left through its
// link, so the door writes them into the file the link names.
TEST_F(HostileNeighbours, LinkedDropFileIsWrittenBackWhereItPoints) {
  AddCharacters(1);
  NodeSetup setup = Node(0, LinkKind::kStdioPipes);
  const fs::path bbsNode = scratch.path() / "bbs" / "node1";
  fs::create_directories(bbsNode);
  fs::create_directories(setup.nodeDir);
  WriteFile(bbsNode / "DOOR.SYS", "");
  ::chmod((bbsNode / "DOOR.SYS").c_str(), 0640);
  fs::create_symlink(bbsNode / "DOOR.SYS", setup.nodeDir / "DOOR.SYS");
  const ino_t before = StatOf(bbsNode / "DOOR.SYS").st_ino;
  {
    ScriptedClient client(setup);
    CallerScript script(client, Log(0));
    script.replyToMessages = false;
    ASSERT_EQ(script.EnterGame(), CallerScript::Result::kAtMainMenu) << Problems(0);
    EXPECT_EQ(script.Quit(), CallerScript::Result::kEnded);
    EXPECT_EQ(client.WaitForExit(), 0);
  }
  EXPECT_TRUE(fs::is_symlink(setup.nodeDir / "DOOR.SYS"));
  const struct stat after = StatOf(bbsNode / "DOOR.SYS");
  EXPECT_NE(after.st_ino, before);  // replaced whole, where the link points
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_NE(ReadFileText(bbsNode / "DOOR.SYS").find(MultiNodeRun::UserNameOf(0)),
            std::string::npos);
}

// A BBS that lets one caller in on two nodes: the second is told and goes,
// and nothing of the game changes.
TEST_F(HostileNeighbours, OneCharacterIsNotPlayedOnTwoNodes) {
  AddCharacters(2);
  Caller first = Enter(0);
  const std::string before = ReadFileText(game() / "player.dat");

  NodeSetup second = Node(0);
  second.node = 2;
  second.nodeDir = scratch.path() / "nodes" / "second";
  ScriptedClient twice(second);
  ASSERT_TRUE(twice.WaitFor(kAnyKey)) << twice.ScreenDump();
  EXPECT_TRUE(twice.SeenHas("Your character is already in the game on another node!"))
      << twice.ScreenDump();
  twice.Type(" ");
  EXPECT_EQ(twice.WaitForExit(), 0);
  EXPECT_EQ(ReadFileText(game() / "player.dat"), before);

  // The first session plays on as before.
  EXPECT_EQ(first.script->Arena(1), CallerScript::Result::kAtMainMenu) << Problems(0);
  EXPECT_EQ(first.script->Quit(), CallerScript::Result::kEnded);
  EXPECT_EQ(first.client->WaitForExit(), 0);
  EXPECT_EQ(Record(0).ArenaFights, 29);
}

// A caller whose BBS name is the victim's with one more letter: the
// player file keeps 30 characters, so the door turns the caller away.
TEST_F(HostileNeighbours, LongerNameWithTheSameFirstThirtyCharactersIsTurnedAway) {
  const std::string victim = "Margaret Elizabeth Whitfield12";
  WritePlayers(game(), {PlayerRecord::NewCharacter(victim, "Lady Meg", 1)});
  WriteFile(game() / "umn.dat", " 2 \r\n");
  const std::string before = ReadFileText(game() / "player.dat");
  NodeSetup setup = Node(0);
  setup.userName = victim + "x";
  ScriptedClient client(setup);
  ASSERT_TRUE(client.WaitFor(kAnyKey)) << client.ScreenDump();
  EXPECT_TRUE(client.SeenHas("Your user name is longer than the 30 characters this game keeps!"))
      << client.ScreenDump();
  EXPECT_FALSE(client.SeenHas("Lady Meg"));
  client.Type(" ");
  EXPECT_EQ(client.WaitForExit(), 0);
  EXPECT_EQ(ReadFileText(game() / "player.dat"), before);
  EXPECT_EQ(ReadFileText(game() / "umn.dat"), " 2 \r\n");
}

// A name that shows as another's once its colour codes are drawn is the
// same name.
TEST_F(HostileNeighbours, NameThatShowsAsAnotherIsRefusedAsTaken) {
  AddCharacters(1);
  ScriptedClient client(Node(1));
  ASSERT_TRUE(client.WaitFor(kNameQuestion)) << client.ScreenDump();
  client.Type("}}" + MultiNodeRun::AliasOf(0) + "\r");
  ASSERT_TRUE(client.WaitFor(kAnyKey)) << client.ScreenDump();
  EXPECT_TRUE(client.SeenHas("That name is already in use here!")) << client.ScreenDump();
  client.Type(" ");
  // Asked again, on the same screen.
  ASSERT_TRUE(client.WaitFor(Prompt{"", kNameQuestion.row, kNameQuestion.col}))
      << client.ScreenDump();
  client.HangUp();
  EXPECT_EQ(client.WaitForExit(), 0);
  EXPECT_EQ(ReadPlayers(game()).size(), 1u);
}

TEST_F(HostileNeighbours, FullPlayerFileTurnsANewCallerAwayAndWritesNothing) {
  std::vector<PlayerRecord> players;
  for (int n = 1; n <= 32767; ++n)
    players.push_back(PlayerRecord::NewCharacter(
        "Caller " + std::to_string(n), "Knight " + std::to_string(n), static_cast<int16_t>(n)));
  WritePlayers(game(), players);
  WriteFile(game() / "umn.dat", " 32767 \r\n");
  const std::string before = ReadFileText(game() / "player.dat");
  ScriptedClient client(Node(0));
  ASSERT_TRUE(client.WaitFor(kAnyKey)) << client.ScreenDump();
  EXPECT_TRUE(client.SeenHas("The game is full: there is no room for a new character!"))
      << client.ScreenDump();
  client.Type(" ");
  EXPECT_EQ(client.WaitForExit(), 0);
  EXPECT_TRUE(ReadFileText(game() / "player.dat") == before);
  EXPECT_EQ(ReadFileText(game() / "umn.dat"), " 32767 \r\n");
  EXPECT_FALSE(fs::exists(game() / "sagas.err"));
}

}  // namespace
}  // namespace soe::stress
