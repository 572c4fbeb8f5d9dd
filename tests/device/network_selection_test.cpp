// Which way a selection takes: the scanner's own network names connect its
// link to the address in their brackets, every other name is the network
// device's, tried once more after a pause; a later selection or the
// deselection drops the link.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/krv400.h"
#include "device/loopback_peer.h"
#include "device/scanner_replies.h"
#include "win32/clock.h"

namespace {

using zeftest::PeerConnection;
using zeftest::RaisedCode;

class NetworkSelectionTest : public ::testing::Test {
 protected:
  // The peer announces itself and then takes what comes until the link
  // is closed.
  void Listen() {
    peer_.Serve([](PeerConnection& c) {
      c.Send(zeftest::ReadyPayload());
      c.ReceiveUntilClosed();
    });
  }
  std::string OwnName(const char* prefix = KRV_NETWORK_NAME_PREFIX) const {
    return std::string(prefix) + "(" + peer_.Address() + ")";
  }

  zeftest::LoopbackPeer peer_;
  zefwin::ScopedVirtualClock clock_{0};
  KRV400IoC io_;
};

TEST_F(NetworkSelectionTest, TheScannersOwnNamesConnectTheLinkInTheirBrackets) {
  for (const char* prefix : {KRV_NETWORK_NAME_PREFIX, "tovak NETWORK - "}) {
    Listen();
    io_.SetStateFlag(1);
    io_.Select(OwnName(prefix).c_str());
    EXPECT_TRUE(io_.IsNetworkLinkInUse()) << prefix;
    // The link's scanner is a real one, not on SCSI, identified by its INFO reply.
    EXPECT_EQ(io_.GetStateFlag(), 0) << prefix;
    EXPECT_FALSE(io_.IsScsiMode()) << prefix;
    EXPECT_TRUE(io_.MatchInquiry("FF", "FF", 1)) << prefix;
    io_.Disconnect();
    peer_.Join();
  }
}

TEST_F(NetworkSelectionTest, AnOwnNameWithoutAnAddressIsRefusedAtOnce) {
  for (const std::string& name : {std::string(KRV_NETWORK_NAME_PREFIX), std::string(KRV_NETWORK_NAME_PREFIX) + "("}) {
    const DWORD start = GetTickCount();
    EXPECT_EQ(RaisedCode([&] { io_.Select(name.c_str()); }), SDK_ERR_BAD_NETWORK_NAME) << name;
    EXPECT_EQ(GetTickCount(), start) << name;
    EXPECT_FALSE(io_.IsNetworkLinkInUse()) << name;
  }
}

TEST_F(NetworkSelectionTest, AnyOtherNameIsTheNetworkDevicesAndIsTriedOnceMore) {
  // A shared scanner's name without an address, and a name that begins
  // with only part of the scanner's prefix: neither connects the link.
  for (const char* name : {"Network - no address", "TOVAK Networ(127.0.0.1)"}) {
    const DWORD start = GetTickCount();
    EXPECT_NE(RaisedCode([&] { io_.Select(name); }), 0) << name;
    EXPECT_EQ(GetTickCount() - start, KRV_RECONNECT_WAIT_MS) << name;
    EXPECT_FALSE(io_.IsNetworkLinkInUse()) << name;
  }
}

TEST_F(NetworkSelectionTest, TheLinkIsDroppedByTheNextSelectionAndByTheDeselection) {
  const struct {
    const char* what;
    std::function<void(KRV400IoC&)> next;
  } cases[] = {
      {"deselection", [](KRV400IoC& io) { io.Deselect(); }},
      {"another selection", [](KRV400IoC& io) { RaisedCode([&] { io.Select("Network - no address"); }); }},
  };
  for (const auto& c : cases) {
    Listen();
    io_.Select(OwnName().c_str());
    ASSERT_TRUE(io_.IsNetworkLinkInUse()) << c.what;
    c.next(io_);
    EXPECT_FALSE(io_.IsNetworkLinkInUse()) << c.what;
    // The peer's script ends when the link is closed.
    peer_.Join();
  }
}

}  // namespace
