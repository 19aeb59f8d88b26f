#pragma once
// A scratch directory for a BBS node, the test clock and environment, and
// the calls the session makes: read the drop file, write it back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dropfiles/conversions.h"
#include "dropfiles/drop_file.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe::test {

// Lines joined with CR LF (or LF), each line ended.
inline std::string JoinLines(const std::vector<std::string>& lines, bool crlf = true) {
  std::string text;
  for (const std::string& line : lines) text += line + (crlf ? "\r\n" : "\n");
  return text;
}

inline std::vector<uint8_t> Blanks(size_t size) { return std::vector<uint8_t>(size, ' '); }

inline void SetText(std::vector<uint8_t>& record, size_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) record[offset + i] = static_cast<uint8_t>(text[i]);
}

inline void SetInt16(std::vector<uint8_t>& record, size_t offset, int value) {
  record[offset] = static_cast<uint8_t>(value & 0xFF);
  record[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline void SetInt32(std::vector<uint8_t>& record, size_t offset, int64_t value) {
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class DropFileTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  TestClock clock{{2026, 3, 14, 10, 30, 0, 0}};
  MapEnvironment environment;
  std::vector<std::string> shown;  // what showReadError was asked to show
  DropFileContext context{clock, environment,
                          [this](const std::string& text) { shown.push_back(text); }};
  DoorUser user;
  NodeConfig config;

  // Points the configuration at `name` in the node directory, as the
  // configuration file would: upper-cased for the choice, as written to open.
  void Configure(const std::string& name) {
    config.dropFileOpenPath = (dir / name).string();
    config.dropFilePath = Upper(config.dropFileOpenPath);
  }

  void Read(const std::string& name) {
    Configure(name);
    ReadDropFile(user, config, context);
  }

  void WriteBack(int minutesLeftNow, int sysopTimeAdjust = 0) {
    WriteDropFile(user, config, minutesLeftNow, sysopTimeAdjust, context);
  }

  std::vector<uint8_t> ReadBytes(const std::string& name) const { return Bytes(dir.Read(name)); }
};

}  // namespace soe::test
