#pragma once
// A whole door session inside a test: a scratch directory, the test clock,
// a scripted caller and sysop keyboard, scripted draws, and a map of
// environment variables.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/door_session.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "tests/support/scripted_console.h"
#include "tests/support/scripted_link.h"
#include "tests/support/scripted_random.h"
#include "tests/support/test_clock.h"

namespace soe::test {

// A fresh directory under the system's temporary directory, removed at
// the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  void Write(std::string_view name, std::string_view content) const;
  void WriteBytes(std::string_view name, const std::vector<uint8_t>& content) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Hands out the harness's scripted link; the harness keeps ownership so
// the test can read what the caller saw after the link was closed.
class TestLinkFactory : public LinkFactory {
 public:
  explicit TestLinkFactory(ScriptedLink& link) : link_(link) {}
  std::unique_ptr<CallerLink> SerialOpen(const LinkRequest& request) override;
  DescriptorKind Classify(int fd) const override;
  std::vector<LinkRequest> requests;
  std::map<int, DescriptorKind> kinds;  // what Classify answers
  bool failOpen = false;                // answer as a missing line driver

 private:
  ScriptedLink& link_;
};

struct SessionHarness {
  // `fileClock` is the clock the door reads file stamps against.
  explicit SessionHarness(FileClock fileClock = SystemFileClock);
  ~SessionHarness();

  ScratchDir dir;
  TestClock clock;
  ScriptedLink caller;
  ScriptedConsole console;
  ScriptedRandom random;
  MapEnvironment environment;
  TestLinkFactory links{caller};
  std::unique_ptr<DoorSession> door;

  // Runs `body` and returns the exit status if it ended the program
  // (ProgramExit), or -1 when it returned.
  template <typename F>
  int RunUntilExit(F&& body) {
    try {
      body();
    } catch (const ProgramExit& e) {
      return e.status;
    }
    return -1;
  }
};

}  // namespace soe::test
