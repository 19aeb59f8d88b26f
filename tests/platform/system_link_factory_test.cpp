/*
 * Opens caller links on real descriptors, from a socket pair and a pseudo-terminal, and tells
 * which kind of link came out by the bytes its far end receives. A telnet link shows itself by its
 * opening offer, a serial one by plain bytes reaching the pty's master side. The fixture makes new
 * descriptors for each test, and standard input or output is replaced only while the factory runs.
 * Port names come from the fixture's environment, which the test fills before opening.
 */
#include "platform/system_link_factory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/run_time_error.h"
#include "platform/serial_link.h"
#include "platform/system_clock.h"
#include "tests/platform/link_test_support.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

using Kind = LinkFactory::DescriptorKind;
using test::ReadPeer;

// IAC WILL ECHO and IAC WILL SGA, six bytes. None is zero, so the string built from the literal
// has the full length the reads ask for.
const std::string kOffer = "\xFF\xFB\x01\xFF\xFB\x03";

// Puts `fd` (or nothing, for -1) in place of descriptor `target` for the
// lifetime of the object.
class StandInFor {
 public:
  // The copy is taken in the initializer list, before the body replaces the target; the other way
  // round nothing would be left to put back. `fd` stays open and remains the caller's to close.
  StandInFor(int target, int fd) : target_(target), saved_(dup(target)) {
    if (fd >= 0)
      dup2(fd, target);
    else
      close(target);
  }
  ~StandInFor() {
    dup2(saved_, target_);
    close(saved_);
  }

 private:
  int target_, saved_;
};

class SystemLinkFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  }
  // Runs even when an assertion in SetUp failed; descriptors not yet opened are still -1, and
  // close on -1 merely returns an error.
  void TearDown() override {
    for (int fd : {sockets[0], sockets[1], master, slave, pipeFds[0], pipeFds[1]}) close(fd);
  }
  SystemClock clock;
  MapEnvironment environment;
  SystemLinkFactory factory{clock, environment};
  int sockets[2] = {-1, -1};
  int master = -1, slave = -1;
  int pipeFds[2] = {-1, -1};
};

TEST_F(SystemLinkFactoryTest, ClassifiesWhatDescriptorsReallyAre) {
  EXPECT_EQ(factory.Classify(sockets[0]), Kind::kSocket);
  EXPECT_EQ(factory.Classify(slave), Kind::kTerminal);
  EXPECT_EQ(factory.Classify(pipeFds[0]), Kind::kOther);
  EXPECT_EQ(factory.Classify(-1), Kind::kClosed);
  const int closed = dup(pipeFds[1]);
  close(closed);
  EXPECT_EQ(factory.Classify(closed), Kind::kClosed);
}

TEST_F(SystemLinkFactoryTest, DescriptorRequestPicksSocketOrSerialByKind) {
  auto socketLink = factory.SerialOpen({LinkRequest::Kind::kDescriptor, 0, sockets[0]});
  ASSERT_NE(socketLink, nullptr);
  EXPECT_EQ(ReadPeer(sockets[1], kOffer.size()), kOffer);  // telnet handled

  auto ttyLink = factory.SerialOpen({LinkRequest::Kind::kDescriptor, 0, slave});
  ASSERT_NE(ttyLink, nullptr);
  ttyLink->SerialSend("\xFF");  // a serial line sends 0xFF as it is
  EXPECT_EQ(ReadPeer(master, 1), "\xFF");

  // The handed-over descriptors themselves no longer reach a child.
  int inherited[2];
  // Made without SOCK_CLOEXEC, unlike the fixture's pair, so the flag checked below is not there
  // from the start.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, inherited), 0);  // as a BBS hands it over
  ASSERT_NE(factory.SerialOpen({LinkRequest::Kind::kDescriptor, 0, inherited[0]}), nullptr);
  EXPECT_TRUE(fcntl(inherited[0], F_GETFD) & FD_CLOEXEC);
  close(inherited[0]);
  close(inherited[1]);
  EXPECT_TRUE(fcntl(slave, F_GETFD) & FD_CLOEXEC);
}

TEST_F(SystemLinkFactoryTest, StandardIoWithASocketOnInputIsATelnetLink) {
  std::unique_ptr<CallerLink> link;
  {
    StandInFor in(STDIN_FILENO, sockets[0]);
    link = factory.SerialOpen({LinkRequest::Kind::kStandardIo});
  }
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(ReadPeer(sockets[1], kOffer.size()), kOffer);
}

TEST_F(SystemLinkFactoryTest, StandardIoWithoutInputOrOutputIsNoLink) {
  for (const int missing : {STDIN_FILENO, STDOUT_FILENO}) {
    std::unique_ptr<CallerLink> link;
    {
      // Output still buffered would otherwise be flushed into the closed descriptor and lost when
      // standard output is the missing one.
      fflush(stdout);
      StandInFor gone(missing, -1);
      link = factory.SerialOpen({LinkRequest::Kind::kStandardIo});
    }
    EXPECT_EQ(link, nullptr) << "descriptor " << missing;
  }
}

TEST_F(SystemLinkFactoryTest, SerialPortFromTheEnvironmentOrDeviceUnavailable) {
  char name[256];
  ASSERT_EQ(ttyname_r(slave, name, sizeof name), 0);
  environment.Set("SOE_COM2", name);
  auto link = factory.SerialOpen({LinkRequest::Kind::kSerialPort, 2});
  ASSERT_NE(link, nullptr);
  link->SerialSend("ok");
  EXPECT_EQ(ReadPeer(master, 2), "ok");

  test::ScratchDir dir;
  const std::string missing = (dir / "ttyNONE").string();
  environment.Set("SOE_COM1", missing);
  testing::internal::CaptureStderr();
  // Stays 0 if nothing is thrown, so an open that succeeds also fails the check for 68.
  int number = 0;
  try {
    factory.SerialOpen({LinkRequest::Kind::kSerialPort, 1});
  } catch (const RunTimeError& e) {
    number = e.number();
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(number, 68);
  EXPECT_NE(said.find(missing), std::string::npos) << said;
}

TEST(SerialDeviceFor, EnvironmentFirstThenTheTtySDevice) {
  MapEnvironment environment;
  // Ports count from 1 and ttyS devices from 0, so port 4 is ttyS3 until SOE_COM4 is set.
  EXPECT_EQ(SerialDeviceFor(1, environment), "/dev/ttyS0");
  EXPECT_EQ(SerialDeviceFor(4, environment), "/dev/ttyS3");
  environment.Set("SOE_COM4", "/dev/ttyUSB0");
  EXPECT_EQ(SerialDeviceFor(4, environment), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace soe
