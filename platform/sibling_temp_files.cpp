/*
 * Builds the names of temporary files that carry their maker's host and process id, and later uses
 * those names to clear out leftovers. The sweep parses each name in a directory back into an
 * owner, then asks whether that owner is gone. A process id means something only on its own
 * machine, so it decides for files of this host, and age decides for the others. Naming and
 * sweeping must therefore reduce the host name in the same way.
 */
#include "platform/sibling_temp_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <optional>
#include <system_error>

namespace soe {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kForeignAgeSeconds = 24 * 60 * 60;

// The machine's name, reduced to letters, digits and dashes so that it
// never adds a dot or a slash to a file name.
std::string HostTag() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the last zero stays and a cut-off name is still
  // terminated.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  std::string tag;
  for (const char* c = name; *c != '\0' && tag.size() < 32; ++c)
    tag += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '-';
  return tag;
}

struct Owner {
  std::string host;
  pid_t pid = 0;
};

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether `name` is a sibling temp at all, and whose: nullopt for any other
// file; an empty owner for the old form ".<name>.<n>.tmp".
std::optional<Owner> ParseSibling(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 8 || name[0] != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  // Parsed from the right, as the target's name may hold dots and the host dashes:
  // ".user.dat.my-bbs-412.7.tmp" gives unique "7", then tag "my-bbs-412", then host "my-bbs" and
  // pid 412.
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  const size_t uniqueDot = rest.rfind('.');
  if (uniqueDot == std::string_view::npos || uniqueDot == 0 ||
      !AllDigits(rest.substr(uniqueDot + 1)))
    return std::nullopt;
  rest = rest.substr(0, uniqueDot);
  Owner owner;
  const size_t ownerDot = rest.rfind('.');
  if (ownerDot == std::string_view::npos || ownerDot == 0) return owner;
  const std::string_view tag = rest.substr(ownerDot + 1);
  const size_t dash = tag.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || !AllDigits(tag.substr(dash + 1))) return owner;
  const std::string_view digits = tag.substr(dash + 1);
  int pid = 0;
  // Digits too large for an int, or a zero, leave the owner empty, so the file is judged by age.
  if (std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc() ||
      pid <= 0)
    return owner;
  owner.host = std::string(tag.substr(0, dash));
  owner.pid = pid;
  return owner;
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// another user.
bool ProcessAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

bool Abandoned(const Owner& owner, const fs::path& path, const std::string& host) {
  if (owner.pid > 0 && owner.host == host) return !ProcessAlive(owner.pid);
  struct stat st {};
  // A file that cannot be examined is kept.
  if (::lstat(path.c_str(), &st) != 0) return false;
  return std::time(nullptr) - st.st_mtime > kForeignAgeSeconds;
}

}  // namespace

std::string SiblingTempName(const std::string& target, uint64_t unique) {
  // The host is worked out once, but the pid is asked for on each call, so a forked child does not
  // use its parent's.
  static const std::string host = HostTag();
  return "." + target + "." + host + "-" + std::to_string(::getpid()) + "." +
         std::to_string(unique) + ".tmp";
}

int RemoveAbandonedSiblingTemps(const fs::path& dir) {
  const std::string host = HostTag();
  int removed = 0;
  std::error_code ec;
  // An unreadable directory ends the loop at once. A failed status check below does not, since
  // increment sets ec anew before it is tested.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    const auto owner = ParseSibling(path.filename().string());
    if (!owner || it->symlink_status(ec).type() != fs::file_type::regular ||
        !Abandoned(*owner, path, host))
      continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace soe
