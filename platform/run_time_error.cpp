#include "platform/run_time_error.h"

#include <cerrno>
#include <system_error>

namespace soe {

int ErrorNumberForErrno(int errnum) {
  switch (errnum) {
    case ENOENT:
      return err::kFileNotFound;
    case ENOTDIR:
      return err::kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EAGAIN:  // also EWOULDBLOCK: a lock that was not granted
    case EBUSY:
    case ETXTBSY:
      return err::kPermissionDenied;
    case EIO:
      return err::kDeviceIoError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return err::kBadFileName;
    case EEXIST:
      return err::kFileAlreadyExists;
    case EBADF:
      return err::kBadFileNumber;
    case ENXIO:
    case ENODEV:
      return err::kDeviceUnavailable;
    case ETIMEDOUT:
      return err::kDeviceTimeout;
    case ENOMEM:
      return err::kOutOfMemory;
    default:
      // EISDIR, ELOOP, EXDEV, ENOTEMPTY, EMFILE and the rest: the file or
      // path cannot be used as asked.
      return err::kPathFileAccessError;
  }
}

void ThrowErrno(int errnum, const std::string& what, int location) {
  std::string detail = what;
  if (!detail.empty()) detail += ": ";
  detail += std::generic_category().message(errnum);
  throw RunTimeError(ErrorNumberForErrno(errnum), location, detail);
}

}  // namespace soe
