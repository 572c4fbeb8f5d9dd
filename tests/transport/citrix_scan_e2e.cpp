// A page scanned inside an ICA session: the session's driver selects
// "Citrix", its commands cross the virtual channel to the module that the
// client machine's engine loaded as its virtual driver, whose local
// instance carries them out on the scanner attached there, and the page's
// data comes back the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "citrix/ica_connection.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkridevar.h"
#include "host/modulehost.h"
#include "host/nextmodule.h"
#include "host/tagclient.h"
#include "include/sdk.h"
#include "support/bus_support.h"
#include "support/temp_root.h"
#include "win32/clock.h"
#include "win32/module.h"

namespace {

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};
constexpr const char* kSection = "KRV400";
constexpr uint16_t kReadSize = 65535;
constexpr long kAskFeederPage = 1;
constexpr long kPageThere = 2;
// The end of a window's data.
constexpr long kNoMoreData = -4522;
// The ICA client's WinStation driver writes at most this much at a time.
constexpr uint16_t kWdMaximum = 1600;

// A side's stream without the pad at the end of each line.
std::vector<uint8_t> WithoutPad(const std::vector<uint8_t>& stream, const krvsim::SideGeometry& geometry) {
  if (geometry.lines == 0) return stream;
  const size_t line = stream.size() / geometry.lines;
  // The pad is counted in bytes.
  const size_t kept = line - std::min<size_t>(line, geometry.padPerLine);
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at + line <= stream.size(); at += line)
    bytes.insert(bytes.end(), stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + kept));
  return bytes;
}

class CitrixScanTest : public zeftest::BusTest {
 protected:
  CitrixScanTest() { EXPECT_TRUE(zefwin::AttachScsiSocket(kScanner, scanner_.socket)); }

  // The client engine loads the module as its virtual driver.
  void ConnectClientMachine() {
    HMODULE module = GetModuleHandleA("KRV400.ZFN");
    const auto load = zefwin::ProcAs<IcaLinkProc>(GetProcAddress(module, ICA_DRIVER_LOAD_EXPORT));
    ASSERT_NE(load, nullptr);
    client_.emplace(load, zefwin::IcaConnectionOptions{kWdMaximum, "SCANDESK"});
    ASSERT_EQ(client_->Connect(), ICA_OK);
  }

  zeftest::TempRoot root_;
  zeftest::SimOnBus scanner_;
  zefhost::ModuleHost session_{ZEF_MODULE};
  std::optional<zefwin::IcaConnection> client_;
  zefhost::NextModule next_;
};

TEST_F(CitrixScanTest, ADriverInTheSessionScansAPageFromTheClientMachinesScanner) {
  ConnectClientMachine();
  ASSERT_EQ(session_.Open(), 0);
  zefhost::TagClient tags(session_);
  tags.Set(SDK_TAG_CONFIG_1, zefhost::TagValue::Text("TOVAK KR-4400 on Citrix"));
  // The client machine keeps its own settings: there the configured device
  // is its SCSI scanner.
  RidevarWriteString(kSection, SDK_KEY_MODEL, "TOVAK KR-4400");
  RidevarWriteString(kSection, SDK_KEY_CONNECTION, "SCSI 1-2");
  ASSERT_EQ(session_.Send(ZEF_DRV_SDRIVER), 0);
  ASSERT_EQ(session_.SetNext(next_), 0);
  for (uint16_t level : {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE}) {
    next_.AnswerWith(level, [this](long, long, void* p2) {
      *static_cast<SDKChainRecord*>(p2) = next_.Record();
      return 0L;
    });
  }
  SDKChainRecord record{};
  ASSERT_EQ(session_.Send(ZEF_DRV_NSTACK, 0, &record), 0);
  long answer = -1;
  ASSERT_EQ(session_.Send(ZEF_DRV_STACK, kAskFeederPage, &answer), 0);
  EXPECT_EQ(answer, kPageThere);
  ASSERT_EQ(session_.Send(ZEF_DRV_NPAGE, 0, &record), 0);
  session_.Send(ZEF_DRV_FORWARD);
  std::vector<uint8_t> page;
  std::vector<uint8_t> buffer(kReadSize);
  long status = 0;
  for (;;) {
    status = session_.Send(ZEF_DRV_DATA, kReadSize, buffer.data());
    if (status < 0) break;
    page.insert(page.end(), buffer.begin(), buffer.begin() + status);
  }
  EXPECT_EQ(SDKStatusCode(status), kNoMoreData);
  session_.Send(ZEF_DRV_EPAGE);
  session_.Send(ZEF_DRV_ESTACK);
  EXPECT_EQ(session_.Close(), 0);

  // The page is the side the scanner sent, without its pad; the default
  // scan is bitonal, which the scanner sends with white as 1 and the driver
  // hands over with black as 1.
  const std::vector<krvsim::SideRecord> sides = scanner_.sim->Scanner().SentSides();
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_TRUE(sides[0].complete);
  std::vector<uint8_t> expected = WithoutPad(krvsim::StreamOf(sides[0]), sides[0].geometry);
  for (uint8_t& byte : expected) byte = static_cast<uint8_t>(~byte);
  EXPECT_EQ(page, expected);
  // Both directions went in pieces the client's WinStation driver takes.
  for (const uint32_t write : client_->SessionWrites()) EXPECT_LE(write, kWdMaximum - ICA_VD_HEADER_SIZE);
  for (const uint32_t write : client_->DriverWrites()) EXPECT_LE(write, kWdMaximum - ICA_VD_HEADER_SIZE);
  client_->Disconnect();
}

}  // namespace
