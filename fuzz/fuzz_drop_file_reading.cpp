// The whole start-up read of a drop file from a node directory, then its
// write-back at exit, over files made from the input. Byte 0 picks the
// format, byte 1 holds options (bit 0: PCBOARD.DAT names the user file;
// bit 1: PCBDAT names PCBOARD.DAT; bit 2: the drop file's name is written
// in lower case). The rest is split at 0x1E bytes into: the drop file,
// PCBOARD.DAT, the PCBoard user file, and the file read beside the drop
// file (the PCBOARD.SYS of a USERS.SYS, the DOOR.SYS of a USERINFO.DAT).
// Checked: the readers and writers fail only with the errors they
// document (a run-time error, or the end of the program for a PCBoard
// node with no caller), never with a crash or another exception.

#include <stdlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/drop_file.h"
#include "dropfiles/text_drop_file.h"
#include "fuzz/fuzz_check.h"
#include "platform/environment.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 10> kNames = {
    "PCBOARD.SYS", "USERS.SYS",    "DOOR.SYS",   "CALLINFO.BBS", "DORINFO1.DEF",
    "SFDOORS.DAT", "USERINFO.DAT", "GTUSER.BBS", "TRIBBS.SYS",   "DOOR32.SYS"};
constexpr char kSeparator = '\x1e';
constexpr size_t kParts = 4;
constexpr size_t kUserFileLine = 29;

// A clock that stands still: the same input reads the same every time.
class FixedClock : public soe::Clock {
 public:
  soe::WallTime Now() const override { return {2026, 3, 14, 23, 59, 30, 0}; }
  double Monotonic() const override { return 0; }
  void Sleep(double) override {}
  void WaitForInput(std::span<soe::InputSource* const>, double) override {}
};

// One node directory for the whole run, emptied before each input and
// removed at the end.
class NodeDirectory {
 public:
  NodeDirectory() {
    std::string pattern = (fs::temp_directory_path() / "soe-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~NodeDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  void Empty() const {
    for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
  }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::array<std::string, kParts> SplitParts(std::string_view rest) {
  std::array<std::string, kParts> parts;
  size_t part = 0;
  for (const char c : rest) {
    if (c == kSeparator && part + 1 < kParts) {
      ++part;
    } else {
      parts[part] += c;
    }
  }
  return parts;
}

// PCBOARD.DAT as given, but its user-file line never names a file outside
// the node directory: the write-back replaces a record in that file.
std::string PcboardDat(const std::string& given, const fs::path& userFile, bool namesUserFile) {
  soe::TextDropFile dat = soe::SplitDropFileLines(
      std::span(reinterpret_cast<const uint8_t*>(given.data()), given.size()), 200);
  dat.lines.resize(std::max(dat.lines.size(), kUserFileLine));
  dat.lines[kUserFileLine - 1] = namesUserFile ? userFile.string() : "";
  const std::vector<uint8_t> bytes = soe::JoinDropFileLines(dat.lines, dat.crlf);
  return std::string(bytes.begin(), bytes.end());
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const NodeDirectory node;
  if (size < 2) return 0;
  const std::string name = kNames[data[0] % kNames.size()];
  const uint8_t options = data[1];
  const auto parts =
      SplitParts(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));

  node.Empty();
  const fs::path dir = node.Path();
  WriteFile(dir / ((options & 4) ? Lower(name) : name), parts[0]);
  WriteFile(dir / "PCBOARD.DAT", PcboardDat(parts[1], dir / "USERS", (options & 1) != 0));
  WriteFile(dir / "USERS", parts[2]);
  if (name == "USERS.SYS") WriteFile(dir / "PCBOARD.SYS", parts[3]);
  if (name == "USERINFO.DAT") WriteFile(dir / "DOOR.SYS", parts[3]);

  FixedClock clock;
  soe::MapEnvironment environment;
  if (options & 2) environment.Set("PCBDAT", (dir / "PCBOARD.DAT").string());
  soe::DropFileContext context{clock, environment, [](const std::string&) {}};
  soe::NodeConfig config;
  config.dropFileOpenPath = (dir / name).string();
  config.dropFilePath = config.dropFileOpenPath;  // upper case but for the folder
  soe::DoorUser user;
  try {
    soe::ReadDropFile(user, config, context);
  } catch (const soe::RunTimeError&) {
    return 0;
  } catch (const soe::ProgramExit&) {
    return 0;
  }
  try {
    soe::WriteDropFile(user, config, static_cast<int>(options) - 100, 0, context);
  } catch (const soe::RunTimeError&) {
  }
  return 0;
}
