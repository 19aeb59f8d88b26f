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

// The file open for reading under a shared lock, or nothing when it cannot
// be opened now; `path` has been seen to be a plain file.
std::optional<SharedFile> OpenPlainFile(const std::filesystem::path& path, Clock& clock) {
  try {
    return SharedFile::Open(path, SharedFile::Mode::kReadOnly, SharedFile::Lock::kShared,
                            SharedFile::Create::kNo, ShareRetry{0, 0}, clock);
  } catch (const RunTimeError&) {
    return std::nullopt;
  }
}

// The version of the screen file at `path`, or nothing when no plain file
// is there. Only a plain file reached without a link is opened: the open
// refuses anything else too, but only after opening it, and opening a
// device can act on it (a tape rewinds, a modem line is raised). A name
// in another letter case is found too, as on the systems the screens were
// drawn for; `path` becomes the name found. One status call of the name
// as given answers the lookup and the plain-file test at once.
std::optional<FileVersion> FindScreen(std::filesystem::path& path) {
  if (auto version = VersionAt(path)) return version;
  std::filesystem::path other = ResolveCaseInsensitive(path);
  if (other == path) return std::nullopt;
  path = std::move(other);
  return VersionAt(path);
}

}  // namespace

void DoorSession::ShowFile(std::string_view name, int pauseMode, int noAbort) {
  // The game always shows whole files without a pause afterwards.
  (void)pauseMode;
  (void)noAbort;
  // A screen shown before and not changed since needs no open and no read.
  const std::string_view whole = UpToNul(TrimBlanks(name));
  std::filesystem::path path;
  std::optional<FileVersion> seen;
  if (!whole.empty()) {
    path = PathFor(whole);
    seen = FindScreen(path);
  }
  // A screen file is never locked alone by any program of ours, so a copy
  // of its unchanged version is what a read under the shared lock would
  // give.
  const std::string* held = whole.empty() ? nullptr : screens_.Held(path, seen);
  std::optional<SharedFile> file;
  if (held == nullptr && seen) file = OpenPlainFile(path, platform_.clock);
  if (held == nullptr && !file) {
    NewLine(1);
    Print("File not found!", At::Centred(0), Pen{12},
          Style{.colourCodes = false, .lineEnd = true, .bell = true});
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
  const std::filesystem::path path = PathFor(whole);
  return VersionAt(path) && OpenPlainFile(path, platform_.clock) ? -1 : 0;
}

int16_t DoorSession::FileMissing(std::string_view name) const {
  const std::string_view whole = UpToNul(name);
  if (whole.empty()) return -1;
  std::error_code ec;
  const auto status = std::filesystem::status(PathFor(whole), ec);
  return ec || !std::filesystem::exists(status) ? -1 : 0;
}

}  // namespace soe
