// DoorInput over a real socket with telnet: what a telnet client sends to
// negotiate is never typing, and the caller hanging up is loss of carrier.
// The test clock drives the waits, so nothing sleeps.

#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/system_link_factory.h"
#include "tests/support/session_harness.h"

namespace soe::test {
namespace {

class SocketInputTest : public ::testing::Test {
 protected:
  SocketInputTest() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair_), 0);
    h.door = std::make_unique<DoorSession>(
        DoorPlatform{h.clock, h.console, links_, h.environment, h.random, h.dir.path()});
    DoorSession& door = *h.door;
    door.user().localMode = false;
    door.user().ansiOn = door.user().colorOn = door.user().localDisplay = true;
    door.user().connectSpeed = "38400";
    door.user().minutesLeft = 60;
    door.user().logonMinute = 600;
    door.accounts().SetDoorStartMinute(600);
    door.accounts().SetMinutesLeftNow(60);
    door.supervisor().SetKeyboardTimeout(240);
    door.LeaveCallEndToDoor();
    LinkRequest request;
    request.kind = LinkRequest::Kind::kDescriptor;
    request.descriptor = pair_[0];
    door.AttachLinkForTest(links_.SerialOpen(request));
  }
  ~SocketInputTest() override {
    h.door.reset();
    close(pair_[0]);
    if (pair_[1] >= 0) close(pair_[1]);
  }
  void CallerSends(std::string_view bytes) {
    ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CallerHangsUp() {
    close(pair_[1]);
    pair_[1] = -1;
  }

  SessionHarness h;
  SystemLinkFactory links_{h.clock, h.environment};
  int pair_[2] = {-1, -1};
};

TEST_F(SocketInputTest, TelnetNegotiationAndTerminalKeysAreNotTyped) {
  // DO ECHO, WILL NAWS, the window size, an arrow key, then the answer.
  using namespace std::string_view_literals;
  CallerSends("\xff\xfd\x01\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\x1b[Ahi\r\n"sv);
  h.door->DoorInput(10, 5, 7, 0, 0, "", 0, 0, 5, 1, 1);
  EXPECT_EQ(h.door->lineInput().answer(), "hi");
  EXPECT_EQ(h.door->supervisor().carrierDropped(), 0);
}

TEST_F(SocketInputTest, HangingUpIsLossOfCarrier) {
  CallerSends("a");
  CallerHangsUp();
  h.door->DoorInput(10, 5, 7, 0, 0, "", 0, 0, 5, 1, 1);
  EXPECT_EQ(h.door->supervisor().carrierDropped(), 1);
  EXPECT_TRUE(h.door->user().localMode);
  EXPECT_EQ(h.door->link(), nullptr);
}

}  // namespace
}  // namespace soe::test
