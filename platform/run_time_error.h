#pragma once
// The one exception type for failures of the system under the door: it
// carries the error number of the error table and the location code of the
// step that failed, so each side's handler can show and log it.

#include <stdexcept>
#include <string>

namespace soe {

// Error numbers used across the program (the table of error texts holds
// the full list).
namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace err

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int number, int location, const std::string& detail = {})
      : std::runtime_error(detail), number_(number), location_(location) {}
  int number() const { return number_; }
  int location() const { return location_; }

 private:
  int number_;
  int location_;
};

// The single mapping from a system errno to an error number.
int ErrorNumberForErrno(int errnum);

// Throws RunTimeError for errno `errnum`, with `what` (a file name, say)
// kept as detail for messages on standard error.
[[noreturn]] void ThrowErrno(int errnum, const std::string& what, int location = 0);

}  // namespace soe
