// Screen files: ANSI pictures sent to the caller byte for byte and copied
// to the local screen, and the two small file tests the game uses.

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "framework/door_session.h"
#include "platform/file_version.h"
#include "platform/run_time_error.h"
#include "platform/shared_file.h"

namespace soe {
namespace {

constexpr size_t kBlockSize = 256;
constexpr int64_t kChunkSize = 64 * 1024;
// Text files end at the DOS end-of-file byte; what follows it (a SAUCE
// record of an ANSI picture) is not for the caller.
constexpr char kEndOfFile = 26;

std::string_view TrimBlanks(std::string_view name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Names come as DOS strings: a byte 0 ends them.
std::string_view UpToNul(std::string_view name) { return name.substr(0, name.find('\0')); }

// The file open for reading under a shared lock, or nothing when it is not
// a regular file or cannot be opened now.
std::optional<SharedFile> OpenForReading(const std::filesystem::path& path, Clock& clock) {
  // Only a regular file can be read as a screen. The open refuses anything
  // else too, but only after opening it, and opening a device can act on
  // it (a tape rewinds, a modem line is raised).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  try {
    return SharedFile::Open(path, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                            SharedFile::Create::kNo, ShareRetry{0, 0}, clock);
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

}  // namespace

void DoorSession::ShowFile(std::string_view name, int pauseMode, int noAbort) {
  // The game always shows whole files without a pause afterwards.
  (void)pauseMode;
  (void)noAbort;
  // One open both tests the file and reads it; a screen shown before and
  // not changed since needs neither.
  const std::string_view whole = UpToNul(TrimBlanks(name));
  const std::filesystem::path path = whole.empty() ? std::filesystem::path() : PathFor(whole);
  const std::string* held = whole.empty() ? nullptr : screens_.Held(path);
  std::optional<SharedFile> file;
  if (held == nullptr && !whole.empty()) file = OpenForReading(path, platform_.clock);
  if (held == nullptr && !file) {
    NewLine(1);
    DoorPrint("File not found!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
    Delay(2);
    return;
  }
  // A picture may cover the status line rows as well.
  output_.screen().SetWindow(1, 25);
  try {
    if (held != nullptr) {
      bool keysPending = true;
      ShowScreenBytes(*held, keysPending);
    } else {
      ShowScreenFile(*file, path);
    }
  } catch (const RunTimeError& e) {
    ErrorText(e.number(), e.location());
  }
  output_.screen().SetWindow(1, 23);
}

bool DoorSession::ShowScreenBytes(std::string_view bytes, bool& keysPending) {
  // Nothing waits between blocks: once no key is pending, none comes
  // before the display ends.
  for (size_t at = 0; at < bytes.size(); at += kBlockSize) {
    // Keys pressed during the display are lost.
    if (keysPending) keysPending = platform_.console.ReadKey() != 0;
    const std::string_view block = bytes.substr(at, kBlockSize);
    const size_t end = block.find(kEndOfFile);
    const std::string_view shown = block.substr(0, end);
    WriteLocal(shown);
    SendToCaller(shown);
    if (end != std::string_view::npos) return true;
  }
  return false;
}

void DoorSession::ShowScreenFile(SharedFile& file, const std::filesystem::path& path) {
  const int64_t readAt = screens_.Now();
  const FileVersion version = file.Version();
  bool keysPending = true;
  // One read brings many blocks: a screen costs a read, not one a block.
  for (int64_t position = 0; position < version.size; position += kChunkSize) {
    const std::vector<uint8_t> chunk =
        file.ReadAt(position, static_cast<size_t>(std::min(version.size - position, kChunkSize)));
    const std::string_view bytes(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    const bool ended = ShowScreenBytes(bytes, keysPending);
    // A screen read in one piece is kept for its next showing.
    if (position == 0 && (ended || chunk.size() == static_cast<size_t>(version.size)))
      screens_.Keep(path, version, readAt, std::string(bytes.substr(0, bytes.find(kEndOfFile))));
    if (ended || chunk.empty()) break;
  }
  file.Close();
}

int16_t DoorSession::FileOpenable(std::string_view name) const {
  const std::string_view whole = UpToNul(name);
  if (whole.empty()) return 0;
  return OpenForReading(PathFor(whole), platform_.clock) ? -1 : 0;
}

int16_t DoorSession::FileMissing(std::string_view name) const {
  const std::string_view whole = UpToNul(name);
  if (whole.empty()) return -1;
  std::error_code ec;
  const auto status = std::filesystem::status(PathFor(whole), ec);
  return ec || !std::filesystem::exists(status) ? -1 : 0;
}

}  // namespace soe
