// e2e_launcher: a BBS in miniature for the telnet run. It listens on
// 127.0.0.1 (a port of the system's choice, printed as "PORT n"), accepts
// one caller, writes a node configuration and a DOOR32.SYS naming the
// caller's socket, starts soe on it in the game directory and, once soe has
// ended, checks the files the session left: soe's exit status, the
// DOOR32.SYS as the BBS wrote it (the door writes that format not back),
// player.dat in whole records with nobody left in the game and the caller's
// knight in it. Prints "LAUNCHER OK" or "LAUNCHER FAIL: ..." and exits 0 or 1.
//
//   e2e_launcher SOE GAMEDIR "Caller Name"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/records/player_record.h"

namespace {

namespace fs = std::filesystem;

int Fail(const std::string& why) {
  std::printf("LAUNCHER FAIL: %s\n", why.c_str());
  return 1;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Listens on a loopback port of the system's choice; -1 on failure.
int ListenOnLoopback(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, 1) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  port = ntohs(address.sin_port);
  return fd;
}

// Lines 1-11: comm type 2 (telnet), the socket's handle, speed, BBS,
// record number, real name, alias, security, minutes left, ANSI, node.
std::string Door32Sys(int socketFd, const std::string& caller) {
  const std::vector<std::string> lines = {"2",     std::to_string(socketFd),
                                          "38400", "Sagas Test BBS",
                                          "7",     caller,
                                          caller,  "100",
                                          "60",    "1",
                                          "1"};
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// soe in the game directory with the caller's socket as its only extra
// descriptor; standard input is not a terminal, so it runs without a
// local view. Returns its exit status, 128 + signal when killed.
int RunDoor(const std::string& soe, const fs::path& gameDir, int socketFd) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int log = open((gameDir / "soe.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDIN_FILENO);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    if (chdir(gameDir.c_str()) != 0) _exit(126);
    execl(soe.c_str(), soe.c_str(), "NODE1.CFG", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The caller's line now belongs to the door: when it closes the socket,
  // the caller sees the connection end.
  close(socketFd);
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -1;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

int CheckFilesAfter(const fs::path& gameDir, const std::string& door32, const std::string& caller) {
  if (ReadAll(gameDir / "DOOR32.SYS") != door32) return Fail("DOOR32.SYS was changed");
  const std::string players = ReadAll(gameDir / soe::kPlayerFileName);
  if (players.empty() || players.size() % soe::kPlayerRecordSize != 0)
    return Fail("player.dat is not in whole records: " + std::to_string(players.size()) + " bytes");
  bool callerFound = false;
  for (size_t at = 0; at < players.size(); at += soe::kPlayerRecordSize) {
    const auto record = soe::PlayerRecord::Decode(
        std::span(reinterpret_cast<const uint8_t*>(players.data()) + at, soe::kPlayerRecordSize));
    if (record.Online != 'N') return Fail(record.Alias + " is still marked online");
    callerFound =
        callerFound || soe::NormalizedName(record.UserName) == soe::NormalizedName(caller);
  }
  if (!callerFound) return Fail("the caller has no knight in player.dat");
  std::printf("LAUNCHER OK\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: e2e_launcher SOE GAMEDIR \"Caller Name\"\n");
    return 2;
  }
  const std::string soe = argv[1];
  const fs::path gameDir = argv[2];
  const std::string caller = argv[3];
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  int port = 0;
  const int listener = ListenOnLoopback(port);
  if (listener < 0) return Fail("cannot listen on 127.0.0.1");
  std::printf("PORT %d\n", port);
  const int socketFd = accept(listener, nullptr, nullptr);
  close(listener);
  if (socketFd < 0) return Fail("accept failed");

  const std::string door32 = Door32Sys(socketFd, caller);
  WriteAll(gameDir / "DOOR32.SYS", door32);
  WriteAll(gameDir / "NODE1.CFG",
           (gameDir / "DOOR32.SYS").string() + "\r\nSagas Test BBS\r\nTest\r\nSysop\r\n");
  std::printf("CALLER CONNECTED\n");

  const int status = RunDoor(soe, gameDir, socketFd);
  if (status != 0) return Fail("soe ended with status " + std::to_string(status));
  return CheckFilesAfter(gameDir, door32, caller);
}
