// The serial and stdio links over a real pty: raw mode while the call
// lasts, the BBS's mode back afterwards, and the master closing (the
// BBS's side of the line going away) seen as carrier loss.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "platform/descriptor_mode.h"
#include "platform/serial_link.h"
#include "platform/stdio_link.h"
#include "platform/system_clock.h"
#include "tests/platform/link_test_support.h"

namespace soe {
namespace {

using test::ReadPeer;
using test::ReceiveFromLink;
using test::WritePeer;

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    // A BBS line as it may come: line-edited, with echo, hanging up on
    // close, at 2400 bps. (A pty always has 8 data bits, no parity.)
    termios mode{};
    ASSERT_EQ(tcgetattr(slave, &mode), 0);
    mode.c_lflag |= ICANON | ECHO;
    mode.c_cflag |= HUPCL;
    cfsetspeed(&mode, B2400);
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
    ASSERT_EQ(tcgetattr(slave, &baseline), 0);
  }
  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  termios SlaveMode() const {
    termios mode{};
    EXPECT_EQ(tcgetattr(slave, &mode), 0);
    return mode;
  }
  void ExpectRawWhileOpen() const {
    const termios mode = SlaveMode();
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(mode.c_iflag & ICRNL, 0u);
    EXPECT_EQ(cfgetospeed(&mode), cfgetospeed(&baseline));
    EXPECT_EQ(mode.c_oflag & OPOST, 0u);
  }
  // Keys in, output out, untranslated; then the master goes away.
  void ExpectRawTrafficThenHangUp(CallerLink& link) {
    WritePeer(master, "ab\r");
    EXPECT_EQ(ReceiveFromLink(link, 3), "ab\r");
    link.SerialSend("x\n");
    // First and only: no echo of the keys came before it, no CR added.
    EXPECT_EQ(ReadPeer(master, 2), "x\n");
    EXPECT_FALSE(link.SerialCarrierLost());
    close(master);
    master = -1;
    EXPECT_TRUE(link.SerialCarrierLost());
    EXPECT_EQ(link.PollDescriptor(), -1);
    link.SerialSend("gone");
  }

  SystemClock clock;
  int master = -1, slave = -1;
  termios baseline{};
};

TEST_F(PtyTest, SerialLinkOverAnInheritedTerminal) {
  auto link = SerialLink::OverDescriptor(slave, clock);
  ASSERT_NE(link, nullptr);
  ExpectRawWhileOpen();
  const termios mode = SlaveMode();
  EXPECT_NE(mode.c_cflag & CRTSCTS, 0u);
  EXPECT_NE(mode.c_iflag & IXON, 0u);
  EXPECT_NE(mode.c_iflag & IXOFF, 0u);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
  EXPECT_NE(fcntl(link->PollDescriptor(), F_GETFD) & FD_CLOEXEC, 0);
  // A pty has no modem lines: the carrier is there until the hang-up.
  ExpectRawTrafficThenHangUp(*link);
}

TEST_F(PtyTest, SerialLinkCloseRestoresTheModeButNeverLowersDtr) {
  const speed_t speed = cfgetospeed(&static_cast<const termios&>(SlaveMode()));
  const int flags = fcntl(slave, F_GETFL);
  auto link = SerialLink::OverDescriptor(slave, clock);
  link->SerialClose();
  const termios mode = SlaveMode();
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  EXPECT_EQ(mode.c_cflag & HUPCL, 0u);
  EXPECT_EQ(cfgetospeed(&mode), speed);
  EXPECT_EQ(fcntl(slave, F_GETFL), flags);  // O_NONBLOCK taken back
  EXPECT_EQ(link->PollDescriptor(), -1);
  EXPECT_FALSE(link->SerialCarrierLost());
}

TEST_F(PtyTest, SerialDeviceOpenedByName) {
  char name[256];
  ASSERT_EQ(ttyname_r(slave, name, sizeof name), 0);
  auto link = SerialLink::OpenDevice(name, clock);
  ASSERT_NE(link, nullptr);
  ExpectRawWhileOpen();
  ExpectRawTrafficThenHangUp(*link);
}

// Runs `body` with the pty slave as standard input and output; the
// originals are back before any assertion can print.
template <typename F>
void WithSlaveAsStdio(int slave, F&& body) {
  const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
  fflush(stdout);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  body();
  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  close(savedIn);
  close(savedOut);
}

TEST_F(PtyTest, StdioLinkPutsTheTerminalInRawModeAndRestoresItOnEveryWayOut) {
  for (const bool explicitClose : {true, false}) {
    std::unique_ptr<StdioLink> link;
    WithSlaveAsStdio(slave, [&] { link = StdioLink::Open(clock); });
    ASSERT_NE(link, nullptr);
    ExpectRawWhileOpen();
    EXPECT_EQ(SlaveMode().c_iflag & IXON, 0u);  // Ctrl-S from the caller is a key
    if (explicitClose) link->SerialClose();
    link.reset();
    const termios mode = SlaveMode();
    EXPECT_NE(mode.c_lflag & ICANON, 0u) << explicitClose;
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << explicitClose;
    EXPECT_EQ(fcntl(slave, F_GETFL) & O_NONBLOCK, 0) << explicitClose;
  }
}

TEST_F(PtyTest, StdioLinkOverAPtyEndToEnd) {
  std::unique_ptr<StdioLink> link;
  WithSlaveAsStdio(slave, [&] { link = StdioLink::Open(clock); });
  ASSERT_NE(link, nullptr);
  ExpectRawTrafficThenHangUp(*link);
}

// A "/FD" caller over two pipes, as a BBS may hand one over: `keys` is the
// BBS's writing end of the door's input, `shown` its reading end of the
// door's output.
struct PipeCaller {
  PipeCaller() {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    const int savedIn = dup(STDIN_FILENO), savedOut = dup(STDOUT_FILENO);
    fflush(stdout);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    link = StdioLink::Open(clock);
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    close(savedIn);
    close(savedOut);
    close(in[0]);
    close(out[1]);
    keys = in[1];
    shown = out[0];
  }
  ~PipeCaller() {
    for (int fd : {keys, shown})
      if (fd >= 0) close(fd);
  }
  void Close(int& fd) {
    close(fd);
    fd = -1;
  }

  SystemClock clock;
  std::unique_ptr<StdioLink> link;
  int keys = -1, shown = -1;
};

TEST(StdioLink, EndOfFileOnAPipeIsCarrierLoss) {
  PipeCaller caller;
  ASSERT_NE(caller.link, nullptr);
  StdioLink& link = *caller.link;

  WritePeer(caller.keys, "y");
  EXPECT_EQ(ReceiveFromLink(link, 1), "y");
  link.SerialSend("hello");
  EXPECT_EQ(ReadPeer(caller.shown, 5), "hello");
  caller.Close(caller.keys);
  EXPECT_EQ(link.SerialReceive(), 0);
  EXPECT_TRUE(link.SerialCarrierLost());
  EXPECT_EQ(link.PollDescriptor(), -1);
}

// The BBS's side of the output going away (EPIPE) is a caller gone too,
// even while the input side stays open.
TEST(StdioLink, BrokenOutputPipeIsCarrierLoss) {
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
  {
    PipeCaller caller;
    ASSERT_NE(caller.link, nullptr);
    caller.Close(caller.shown);
    caller.link->SerialSend("anyone there?");
    EXPECT_TRUE(caller.link->SerialCarrierLost());
    EXPECT_EQ(caller.link->PollDescriptor(), -1);
  }
  sigaction(SIGPIPE, &previous, nullptr);
}

// A door asleep at a prompt notices the output pipe going away without a
// key or a send to find it (were it not to, the wait would outlast the test).
TEST(StdioLink, OutputPipeClosedDuringTheWaitEndsIt) {
  PipeCaller caller;
  ASSERT_NE(caller.link, nullptr);
  caller.Close(caller.shown);
  InputSource* sources[] = {caller.link.get()};
  caller.clock.WaitForInput(sources, 3600);
  EXPECT_TRUE(caller.link->SerialCarrierLost());
  std::vector<int> watched;
  caller.link->AppendHangUpDescriptors(watched);
  EXPECT_TRUE(watched.empty());
}

TEST(MakeRawKeepingLineSettings, LeavesSpeedDataBitsAndParityAsTheBbsSetThem) {
  termios mode{};
  mode.c_cflag = CS7 | PARENB | CLOCAL;
  mode.c_iflag = ICRNL | IXON | ISTRIP;
  mode.c_lflag = ICANON | ECHO | ISIG;
  mode.c_oflag = OPOST | ONLCR;
  cfsetspeed(&mode, B2400);
  MakeRawKeepingLineSettings(mode);
  EXPECT_EQ(mode.c_cflag & (CSIZE | PARENB | CLOCAL), static_cast<tcflag_t>(CS7 | PARENB | CLOCAL));
  EXPECT_EQ(cfgetospeed(&mode), static_cast<speed_t>(B2400));
  EXPECT_EQ(mode.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(mode.c_oflag & OPOST, 0u);
}

}  // namespace
}  // namespace soe
