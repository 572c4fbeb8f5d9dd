// Raw reads and writes: the scanner's command bytes carried to it by SEND
// and READ, a session and an INFO command byte for byte, short reads, and
// transfers that are refused.
#include <gtest/gtest.h>

#include "sti_support.h"

namespace zeftest {
namespace {

constexpr zefwin::ScsiAddress kScanner{1, 2, 0};
constexpr zefwin::ScsiAddress kTestDevice{0, 3, 0};

// Two open, locked devices: the simulated scanner, which answers real commands, and a scripted
// one, which shows the requests themselves and gives short answers.
class RawTransferTest : public BusTest {
 protected:
  RawTransferTest() {
    EXPECT_TRUE(onBus_);
    EXPECT_EQ(scanner_->lpVtbl->LockDevice(scanner_.get(), 0), S_OK);
    EXPECT_EQ(other_->lpVtbl->LockDevice(other_.get(), 0), S_OK);
  }
  // Runs from the initialiser of onBus_, so it may use only the members declared above that one.
  // The chain stops at the first step that fails, and the constructor then reports it.
  bool PutOnBus() {
    return zefwin::AttachScsiSocket(kScanner, sim_.socket) &&
           zefwin::ShowAsStillImage(kScanner, Identity(u"ZEFSTI\\0000")) &&
           zefwin::AttachScsiDevice(kTestDevice, testDevice_) &&
           zefwin::ShowAsStillImage(kTestDevice, Identity(u"ZEFSTI\\0001"));
  }
  // The bytes are taken by value because RawWriteData wants a pointer to writable data.
  HRESULT Write(Bytes unit) {
    return scanner_->lpVtbl->RawWriteData(scanner_.get(), unit.data(), static_cast<DWORD>(unit.size()), nullptr);
  }
  Bytes Read(DWORD count) {
    // The filler makes bytes that were not delivered visible in the comparison.
    Bytes data(count, 0xEE);
    DWORD length = count;
    EXPECT_EQ(scanner_->lpVtbl->RawReadData(scanner_.get(), data.data(), &length, nullptr), S_OK);
    // On return the length holds the bytes that came, so a successful read must have delivered the
    // full count.
    EXPECT_EQ(length, count);
    return data;
  }

  SimOnBus sim_{"KR-3400"};
  // Reads get two bytes, whatever they ask for.
  std::shared_ptr<ScriptedDevice> testDevice_ =
      std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest& request) {
        zefwin::ScsiAnswer answer;
        if (request.direction == scsibus::Direction::kIn) answer.dataIn = {7, 7};
        return answer;
      });
  // The order of these members matters: the devices must exist before they are put on the bus, and
  // must be on the bus with their names before the two OpenDevice calls look for them.
  const bool onBus_ = PutOnBus();
  Held<IStillImageW> service_ = OpenService();
  Held<IStiDevice> scanner_ = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  Held<IStiDevice> other_ = OpenDevice(service_.get(), u"ZEFSTI\\0001");
};

TEST_F(RawTransferTest, ASessionAndAnInfoCommandReachTheScanner) {
  // The steps depend on each other. The session opening is acknowledged by one byte, 0x06, and the
  // INFO command is then answered by a 64-byte header followed by its data, which are fetched in
  // separate reads.
  EXPECT_EQ(Write({0x1C, 'X'}), S_OK);
  EXPECT_EQ(Read(1), Bytes{0x06});
  EXPECT_EQ(Write(Text("INFOx0000000")), S_OK);
  EXPECT_EQ(Read(64), InfoHeaderOf("KR-3400"));
  const Bytes info = InfoDataOf("KR-3400");
  EXPECT_EQ(Read(static_cast<DWORD>(info.size())), info);
}

TEST_F(RawTransferTest, TheBytesTravelAsSendAndRead) {
  Bytes unit = {1, 2, 3};
  EXPECT_EQ(other_->lpVtbl->RawWriteData(other_.get(), unit.data(), 3, nullptr), S_OK);
  Bytes in(2, 0xEE);
  DWORD length = 2;
  EXPECT_EQ(other_->lpVtbl->RawReadData(other_.get(), in.data(), &length, nullptr), S_OK);
  EXPECT_EQ(in, (Bytes{7, 7}));
  const std::vector<zefwin::ScsiRequest> sent = testDevice_->Requests();
  ASSERT_EQ(sent.size(), 2u);
  // Both commands have six bytes and carry the transfer length in bytes 2 to 4, high byte first.
  // The 3 bytes written give 0, 0, 3 and the 2 bytes read give 0, 0, 2.
  EXPECT_EQ(sent[0].cdb, (Bytes{0x0A, 0, 0, 0, 3, 0}));
  EXPECT_EQ(sent[0].dataOut, unit);
  EXPECT_EQ(sent[1].cdb, (Bytes{0x08, 0, 0, 0, 2, 0}));
  EXPECT_EQ(sent[1].dataInRoom, 2u);
}

TEST_F(RawTransferTest, AShortReadFailsAndSaysWhatCame) {
  Bytes in(5, 0xEE);
  DWORD length = 5;
  // The device gives 2 of the 5 bytes. The call fails, but the length is set to 2, those bytes are
  // in the buffer and the rest of it is untouched.
  EXPECT_EQ(other_->lpVtbl->RawReadData(other_.get(), in.data(), &length, nullptr), STIERR_READ_FAULT);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(in, (Bytes{7, 7, 0xEE, 0xEE, 0xEE}));
}

TEST_F(RawTransferTest, AFailedCommandFailsTheTransfer) {
  // The scanner has nothing to send before it was asked anything.
  Bytes in(64, 0xEE);
  DWORD length = 64;
  EXPECT_EQ(scanner_->lpVtbl->RawReadData(scanner_.get(), in.data(), &length, nullptr), STIERR_READ_FAULT);
  EXPECT_EQ(length, 0u);
  // A SEND the scanner cannot take as a command unit.
  zefwin::AttachScsiDevice(kTestDevice, std::make_shared<ScriptedDevice>([](const zefwin::ScsiRequest&) {
                             return CheckCondition({0x70, 0, 0x05});
                           }));
  Bytes unit = {1};
  // The device object was opened before the replacement above was attached, and its requests go to
  // whatever now sits at that address.
  EXPECT_EQ(other_->lpVtbl->RawWriteData(other_.get(), unit.data(), 1, nullptr), STIERR_WRITE_FAULT);
}

TEST_F(RawTransferTest, TransfersThatCannotRunAreRefused) {
  Bytes data(16);
  // One more than 0xFFFFFF, the largest length that three bytes can hold. The buffer has just 16
  // bytes, so the call must refuse before it touches them.
  DWORD length = 0x1000000;
  // The calls run while the table is being filled, in the order written; the loop below merely
  // compares their results.
  struct Case {
    const char* what;
    HRESULT result;
    HRESULT expected;
  } cases[] = {
      {"a read past a 24-bit length", other_->lpVtbl->RawReadData(other_.get(), data.data(), &length, nullptr),
       STIERR_INVALID_PARAM},
      {"a write past a 24-bit length", other_->lpVtbl->RawWriteData(other_.get(), data.data(), 0x1000000, nullptr),
       STIERR_INVALID_PARAM},
      {"a read without its length", other_->lpVtbl->RawReadData(other_.get(), data.data(), nullptr, nullptr),
       STIERR_INVALID_PARAM},
      {"a write without a buffer", other_->lpVtbl->RawWriteData(other_.get(), nullptr, 4, nullptr),
       STIERR_INVALID_PARAM},
      {"an overlapped write", other_->lpVtbl->RawWriteData(other_.get(), data.data(), 4, data.data()),
       STIERR_UNSUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  DWORD none = 0;
  // A transfer of nothing succeeds even with a null buffer and sends no command, which is why the
  // request list below is still empty.
  EXPECT_EQ(other_->lpVtbl->RawReadData(other_.get(), nullptr, &none, nullptr), S_OK);
  EXPECT_EQ(other_->lpVtbl->RawWriteData(other_.get(), nullptr, 0, nullptr), S_OK);
  EXPECT_TRUE(testDevice_->Requests().empty()) << "nothing refused, and nothing empty, reached the device";

  ASSERT_EQ(other_->lpVtbl->UnLockDevice(other_.get()), S_OK);
  // The length is set back to a valid value, so that the missing lock is the one reason left to
  // refuse the read.
  length = 4;
  EXPECT_EQ(other_->lpVtbl->RawReadData(other_.get(), data.data(), &length, nullptr), STIERR_NEEDS_LOCK);
  EXPECT_EQ(other_->lpVtbl->RawWriteData(other_.get(), data.data(), 4, nullptr), STIERR_NEEDS_LOCK);
  EXPECT_TRUE(testDevice_->Requests().empty());
}

}  // namespace
}  // namespace zeftest
