#include "platform/socket_link.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include "platform/signals.h"
#include "platform/system_clock.h"
#include "tests/platform/link_test_support.h"

namespace soe {
namespace {

using namespace std::string_literals;
using test::ReadPeer;
using test::ReceiveFromLink;
using test::WritePeer;

const std::string kOffer = "\xFF\xFB\x01\xFF\xFB\x03";

class SocketLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    peer = sv[1];
    link = SocketLink::OverDescriptor(sv[0], clock);
    close(sv[0]);  // the link works on its own duplicate
    ASSERT_NE(link, nullptr);
  }
  void TearDown() override {
    if (peer >= 0) close(peer);
  }
  SystemClock clock;
  int peer = -1;
  std::unique_ptr<SocketLink> link;
};

TEST_F(SocketLinkTest, TelnetClientSessionEndToEnd) {
  EXPECT_EQ(ReadPeer(peer, kOffer.size()), kOffer);
  EXPECT_NE(fcntl(link->PollDescriptor(), F_GETFD) & FD_CLOEXEC, 0);

  // A client's usual opening: agreement, its own offers, a window size,
  // then the keys typed.
  WritePeer(peer, "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x18\xFF\xF0"s);
  WritePeer(peer, "n\r\0y\r\n\xFF\xFF"s);
  EXPECT_EQ(ReceiveFromLink(*link, 5), "n\ry\r\xFF");
  EXPECT_EQ(ReadPeer(peer, 3), "\xFF\xFE\x1F");  // DONT NAWS

  link->SerialSend("Gold: \xFF!\r\n");
  EXPECT_EQ(ReadPeer(peer, 11), "Gold: \xFF\xFF!\r\n");

  EXPECT_FALSE(link->SerialCarrierLost());
  close(peer);
  peer = -1;
  EXPECT_TRUE(link->SerialCarrierLost());
  EXPECT_FALSE(link->SerialCharWaiting());
  EXPECT_EQ(link->PollDescriptor(), -1);
  EXPECT_TRUE(link->InputBuffered());     // a wait ends at once
  link->SerialSend("nobody hears this");  // no SIGPIPE, no error
}

TEST_F(SocketLinkTest, QueuedOutputLeavesOnFlushInOrderWithTelnetAnswers) {
  ReadPeer(peer, kOffer.size());
  auto peerHasData = [&] {
    pollfd p{peer, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  };
  link->Queue("Gold: \xFF");
  // A window size offered meanwhile is refused behind what was queued.
  WritePeer(peer, "\xFF\xFB\x1Fk"s);
  ASSERT_TRUE(test::WaitReadable(link->PollDescriptor()));
  EXPECT_EQ(link->SerialReceive(), 'k');
  link->Queue("!\r\n");
  EXPECT_FALSE(peerHasData());
  link->Flush();
  EXPECT_EQ(ReadPeer(peer, 14), "Gold: \xFF\xFF\xFF\xFE\x1F!\r\n"s);
  // A look at the carrier sends what is queued, so a caller gone shows.
  link->Queue("more");
  EXPECT_FALSE(link->SerialCarrierLost());
  EXPECT_EQ(ReadPeer(peer, 4), "more");
}

TEST_F(SocketLinkTest, PeerClosingItsSendingSideIsCarrierLoss) {
  ReadPeer(peer, kOffer.size());
  WritePeer(peer, "q");
  shutdown(peer, SHUT_WR);
  EXPECT_TRUE(link->SerialCarrierLost());
  EXPECT_EQ(link->SerialReceive(), 0);
}

TEST_F(SocketLinkTest, PurgeDropsWaitingInput) {
  ReadPeer(peer, kOffer.size());
  WritePeer(peer, "typed ahead");
  link->SerialPurgeInput();
  EXPECT_FALSE(link->SerialCharWaiting());
  WritePeer(peer, "k");
  EXPECT_EQ(ReceiveFromLink(*link, 1), "k");
}

// The wait tells the link what it saw: a caller who typed and hung up at
// once is gone at the first look after the wait, and one who hangs up
// after it is gone at the look after that, the next wait ending at once.
TEST_F(SocketLinkTest, AHangUpIsSeenAtTheLooksAfterAWaitWhenItCame) {
  ReadPeer(peer, kOffer.size());
  InputSource* sources[] = {link.get()};
  WritePeer(peer, "k");
  clock.WaitForInput(sources, 30);
  EXPECT_FALSE(link->SerialCarrierLost());
  EXPECT_EQ(link->SerialReceive(), 'k');
  close(peer);
  peer = -1;
  (void)link->SerialCarrierLost();  // may stand on what the wait saw
  const double start = clock.Monotonic();
  clock.WaitForInput(sources, 30);
  EXPECT_LT(clock.Monotonic() - start, 5);
  EXPECT_TRUE(link->SerialCarrierLost());
}

TEST_F(SocketLinkTest, AHangUpTheWaitSawIsCarrierLossAtTheFirstLook) {
  ReadPeer(peer, kOffer.size());
  InputSource* sources[] = {link.get()};
  WritePeer(peer, "q");
  shutdown(peer, SHUT_WR);
  clock.WaitForInput(sources, 30);
  EXPECT_TRUE(link->SerialCarrierLost());
}

// A clock that jumps ahead on demand, so that a look can come long after
// the wait.
class SteppingClock : public SystemClock {
 public:
  double Monotonic() const override { return SystemClock::Monotonic() + ahead; }
  double ahead = 0;
};

TEST(SocketLinkAfterWait, ALookLongAfterTheWaitAsksTheLineItself) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  SteppingClock clock;
  auto link = SocketLink::OverDescriptor(sv[0], clock);
  close(sv[0]);
  InputSource* sources[] = {link.get()};
  clock.WaitForInput(sources, 0.001);  // nothing comes: the line is up
  close(sv[1]);
  clock.ahead = 1;
  EXPECT_TRUE(link->SerialCarrierLost());
}

// A clock on which every look takes longer than the stall limit.
class RacingClock : public SystemClock {
 public:
  double Monotonic() const override { return now_ += 1000; }

 private:
  mutable double now_ = 0;
};

TEST(SocketLinkStall, CallerWhoStopsReadingCountsAsGone) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  RacingClock clock;
  auto link = SocketLink::OverDescriptor(sv[0], clock);
  close(sv[0]);
  link->SetSendStallLimit(240);
  // Far more than the socket buffers hold; the peer never reads.
  link->SerialSend(std::string(8 << 20, 'x'));
  EXPECT_TRUE(link->SerialCarrierLost());
  close(sv[1]);
}

TEST(SocketLinkStall, HangupSignalEndsABlockedSendAtOnce) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  SystemClock clock;
  auto link = SocketLink::OverDescriptor(sv[0], clock);
  close(sv[0]);
  link->SetSendStallLimit(5);  // the bound should the signal be missed
  HangupSignals::Install();
  raise(SIGTERM);
  const double start = clock.Monotonic();
  link->SerialSend(std::string(8 << 20, 'x'));
  EXPECT_LT(clock.Monotonic() - start, 4);
  EXPECT_TRUE(link->SerialCarrierLost());
  HangupSignals::ResetForTest();
  close(sv[1]);
}

}  // namespace
}  // namespace soe
