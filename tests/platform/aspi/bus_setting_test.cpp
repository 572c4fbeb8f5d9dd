// The one setting that describes the bus: the entries it takes, the texts
// it refuses as a whole, and its reading from the environment.
#include <gtest/gtest.h>

#include "srb_builder.h"
#include "win32/environment.h"

namespace zeftest {
namespace {

class BusSettingTest : public BusTest {};

// An entry is adapter:target:unit=socket, optionally followed by '|' and a model; ';' separates
// entries and may also end the text. Each accepted text replaces the bus before it: after adapter
// 15, which counts as 16 (0x10), the last case is back to one adapter.
TEST_F(BusSettingTest, WellFormedTextsSetUpTheirAdapters) {
  struct Case {
    std::string text;
    DWORD support;
  } cases[] = {
      {"", 0xE800},
      {";", 0xE800},
      {"0:2:0=@krvsim-a", 0x0101},
      {"0:2:0=@krvsim-a;", 0x0101},
      {"0:2:0=@krvsim-a;1:3:0=/tmp/krvsim.sock|TOVAK KR-2400/3400/4400", 0x0102},
      {"15:15:7=/tmp/x", 0x0110},
      {"0:2:0=@a=b", 0x0101},  // '=' belongs to the socket name after the first
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(zefwin::SetScsiBus(c.text)) << c.text;
    EXPECT_EQ(GetASPI32SupportInfo(), c.support) << c.text;
  }
}

TEST_F(BusSettingTest, ABrokenRuleEmptiesTheWholeBus) {
  // The path is 1 + 107 = 108 characters long, which fills a Linux socket address and leaves no
  // room for its terminating zero.
  const std::string tooLong = "0:2:0=/" + std::string(107, 'x');
  for (const std::string& text : {std::string("0:2=@a"), std::string("0:2:8=@a"), std::string("16:0:0=@a"),
                                  std::string("0:2:0"), std::string("0:2:0="), std::string("0:2:0=@"),
                                  std::string("0:2:0=@a;0:2:0=@b"), std::string("0:2:0=@a|"),
                                  std::string("x:2:0=@a"), std::string(" 0:2:0=@a"), std::string("0:2:0:0=@a"),
                                  std::string("0:-1:0=@a"), std::string("0:2:0=@a;1:2:0"), tooLong}) {
    // A working bus is set up first, so that 0xE800 afterwards shows the refused text emptied it.
    // This also covers a text whose first entry is good and whose second is broken.
    ASSERT_TRUE(zefwin::SetScsiBus("0:1:0=@fine"));
    EXPECT_FALSE(zefwin::SetScsiBus(text)) << text;
    EXPECT_EQ(GetASPI32SupportInfo(), DWORD{0xE800}) << text;
  }
}

TEST_F(BusSettingTest, TheEnvironmentIsReadAfterAReset) {
  SimOnBus scanner("KR-2400");
  struct Unset {
    // Runs also when an ASSERT leaves the test early; otherwise the variable would describe the
    // bus to later tests in the process.
    ~Unset() { SetEnvironmentVariableA("ZEF_SCSI_BUS", nullptr); }
  } unset;
  ASSERT_TRUE(SetEnvironmentVariableA("ZEF_SCSI_BUS", ("1:2:0=" + scanner.socket).c_str()));
  // Drops the bus known so far; the next query then reads the variable and finds a target on
  // adapter 1, hence a count of 2.
  zefwin::ResetScsiBus();
  EXPECT_EQ(GetASPI32SupportInfo(), DWORD{0x0102});
  Bytes inquiry(36, 0xEE);
  // A real inquiry for 36 bytes shows that the entry leads to the running scanner and is not
  // merely counted.
  SRB_ExecSCSICmd srb = ExecBlock({1, 2, 0}, {0x12, 0, 0, 0, 36, 0}, SRB_DIR_IN, inquiry.data(), 36);
  EXPECT_EQ(SendASPI32Command(reinterpret_cast<LPSRB>(&srb)), DWORD{SS_COMP});
  EXPECT_EQ(inquiry, InquiryOf("KR-2400"));

  // Read once: a change shows only after the next reset.
  ASSERT_TRUE(SetEnvironmentVariableA("ZEF_SCSI_BUS", nullptr));
  EXPECT_EQ(GetASPI32SupportInfo(), DWORD{0x0102});
  zefwin::ResetScsiBus();
  EXPECT_EQ(GetASPI32SupportInfo(), DWORD{0xE800});
}

}  // namespace
}  // namespace zeftest
