// What the transport base does for an operation that no layer overrides, the
// null-device flag and owner it keeps, and the packed SCSI address.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkdev.h"

namespace {

using zeftest::RaisedCode;

// Each answer is cast to long so that calls with different return types fit one table. The call is
// stored as a lambda and runs only in the loop below, on the one device all rows share.
TEST(TransportDefaultsTest, OperationsThatAnswerGiveTheBaseAnswer) {
  SDKDevC dev;
  struct Case {
    const char* what;
    std::function<long()> call;
    long answer;
  } cases[] = {
      {"SetTimeout answers its argument", [&] { return static_cast<long>(dev.SetTimeout(2500)); }, 2500},
      {"SetTimeout of 0", [&] { return static_cast<long>(dev.SetTimeout(0)); }, 0},
      {"MatchInquiry matches", [&] { return static_cast<long>(dev.MatchInquiry("FF", "1", 1)); }, 1},
      {"AcceptsStiDevice refuses", [&] { return static_cast<long>(dev.AcceptsStiDevice(nullptr)); }, 0},
      {"GetAspiVersion", [&] { return static_cast<long>(dev.GetAspiVersion()); }, 0},
      {"GetAddress", [&] { return static_cast<long>(dev.GetAddress()); }, 0},
      {"ServeClient", [&] { return dev.ServeClient(); }, 0},
      {"ServeAttach", [&] { return dev.ServeAttach(); }, 0},
      {"OpenNetworkDialog", [&] { return dev.OpenNetworkDialog(nullptr, 7); }, 0},
      {"LockRemote lock", [&] { return dev.LockRemote(true); }, 0},
      {"LockRemote unlock", [&] { return dev.LockRemote(false); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.answer) << c.what;
}

// Select is tried with both the null device's name and an ordinary one, since the base treats
// neither as a selection. LockDevice and UnlockDevice are called directly here, so they bypass the
// hold count, which stays 0.
TEST(TransportDefaultsTest, OperationsWithoutAnswerChangeNothing) {
  SDKDevC dev;
  const uint8_t data[3] = {1, 2, 3};
  dev.Open(SDK_OPEN_ENUM_LUNS);
  dev.RescanBus();
  dev.Select(SDK_DEVICE_NONE);
  dev.Select("SCSI 3");
  dev.Write(data);
  dev.SetAddress();
  dev.LockDevice();
  dev.UnlockDevice();
  dev.Deselect();
  dev.Close();
  EXPECT_EQ(dev.GetStateFlag(), 0) << "the base selects nothing, not even the null device";
  EXPECT_EQ(dev.GetLockCount(), 0);
  EXPECT_EQ(dev.GetOwner(), nullptr);
}

TEST(TransportDefaultsTest, ReadZeroFillsTheBufferAndAnswersNoBytes) {
  SDKDevC dev;
  // The 0xAA fill makes a Read that leaves the buffer alone fail the comparison with 100 zeros.
  // Callers thus see cleared bytes even though the count says none were read.
  std::vector<uint8_t> buffer(100, 0xAA);
  EXPECT_EQ(dev.Read(buffer), 0u);
  EXPECT_EQ(buffer, std::vector<uint8_t>(100, 0));
  EXPECT_EQ(dev.Read({}), 0u);
}

TEST(TransportDefaultsTest, EnumerationListsTheNullDeviceOnceAfterEachReset) {
  SDKDevC dev;
  std::string name, description;
  EXPECT_TRUE(dev.EnumNext(&name, &description)) << "a fresh transport lists as after a reset";
  EXPECT_EQ(name, "None");
  EXPECT_EQ(description, "n/a");
  EXPECT_FALSE(dev.EnumNext(&name, &description));

  dev.EnumReset();
  // Clearing the name shows that the second listing writes it again, not that the first text was
  // left over.
  name.clear();
  EXPECT_TRUE(dev.EnumNext(&name, nullptr));
  EXPECT_EQ(name, "None");
  EXPECT_FALSE(dev.EnumNext(&name, nullptr));

  dev.EnumReset();
  EXPECT_TRUE(dev.EnumNext(nullptr, nullptr)) << "a step without texts still counts";
  EXPECT_FALSE(dev.EnumNext(&name, &description));
}

// In the raised column 0 means that nothing was thrown. Positive codes pass like 0, up to the
// largest 32-bit value, so only the sign decides.
TEST(TransportDefaultsTest, CheckStatusRaisesOnlyANegativeCode) {
  SDKDevC dev;
  const int record = 0;
  struct Case {
    long code;
    long raised;
  } cases[] = {{-4561, -4561}, {-1, -1}, {0, 0}, {1, 0}, {0x7FFFFFFF, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedCode([&] { dev.CheckStatus(c.code, &record); }), c.raised) << c.code;
    // The same result is expected without a record, so the code alone settles whether the check
    // raises.
    EXPECT_EQ(RaisedCode([&] { dev.CheckStatus(c.code, nullptr); }), c.raised) << c.code;
  }
}

TEST(TransportDefaultsTest, TheStateFlagAndTheOwnerAreKept) {
  SDKDevC dev;
  EXPECT_EQ(dev.GetStateFlag(), 0);
  // The flag is kept as 0 or 1: a stored 5 reads back as 1, so callers cannot use it to carry a
  // number.
  dev.SetStateFlag(5);
  EXPECT_EQ(dev.GetStateFlag(), 1);
  dev.SetStateFlag(0);
  EXPECT_EQ(dev.GetStateFlag(), 0);

  // Never used as a driver here, only stored.
  int standIn = 0;
  SDKDriverBaseC* owner = reinterpret_cast<SDKDriverBaseC*>(&standIn);
  dev.SetOwner(owner);
  EXPECT_EQ(dev.GetOwner(), owner);
}

// The adapter sits in bits 16 to 23, the target in bits 8 to 15 and the LUN in bits 0 to 7. For
// {7, 15, 7} that is 0x70000 + 0xF00 + 0x7 = 0x70F07. Each row is also unpacked, so a field in the
// wrong place fails both ways.
TEST(ScsiAddressTest, PacksAdapterTargetAndLunIntoOneWord) {
  struct Case {
    SDKScsiAddress address;
    uint32_t packed;
  } cases[] = {
      {{1, 5, 0}, 0x10500},
      {{0, 3, 0}, 0x300},
      {{0, 0, 7}, 0x7},
      {{7, 15, 7}, 0x70F07},
      {{255, 255, 255}, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.address.Pack(), c.packed);
    EXPECT_EQ(SDKScsiAddress::Unpack(c.packed), c.address) << std::hex << c.packed;
  }
  // Unpack drops 0xAB, so packing the result again would give 0x010203 and not the word it came
  // from.
  EXPECT_EQ(SDKScsiAddress::Unpack(0xAB010203), (SDKScsiAddress{1, 2, 3})) << "the top byte carries nothing";
}

}  // namespace
