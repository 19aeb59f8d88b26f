/*
 * Checks the table that turns an errno into an error number, then the exception that carries such
 * a number with a location and the name of what failed.
 */
#include "platform/run_time_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace soe {
namespace {

TEST(ErrorNumberForErrno, MapsEachSystemFailureToItsErrorNumber) {
  const struct {
    int errnum;
    int number;
  } cases[] = {
      {ENOENT, 53},       {ENOTDIR, 76},   {ENOSPC, 61},      {EFBIG, 61},  {EDQUOT, 61},
      {EACCES, 70},       {EPERM, 70},     {EWOULDBLOCK, 70}, {EROFS, 70},  {EIO, 57},
      {ENAMETOOLONG, 64}, {EINVAL, 64},    {EEXIST, 58},      {EBADF, 52},  {ENXIO, 68},
      {ENODEV, 68},       {ETIMEDOUT, 24}, {ENOMEM, 7},       {EISDIR, 75}, {ELOOP, 75},
  };
  // Several errnos share a number, so the message names the errno.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorNumberForErrno(c.errnum), c.number) << "errno " << c.errnum;
}

TEST(ThrowErrno, CarriesNumberLocationAndWhatFailed) {
  try {
    ThrowErrno(ENOENT, "DOOR.SYS", 30);
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 53);
    EXPECT_EQ(e.location(), 30);
    EXPECT_NE(std::string(e.what()).find("DOOR.SYS"), std::string::npos);
    // Leaving here is the pass: a ThrowErrno that came back would reach the FAIL.
    return;
  }
  FAIL() << "no exception";
}

}  // namespace
}  // namespace soe
