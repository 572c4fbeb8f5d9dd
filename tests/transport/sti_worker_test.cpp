// The Still Image worker: under WOW64 every call into the service runs on
// its one thread, elsewhere on the caller's, for callers on several
// threads; the opened device is kept for the same name and replaced for
// another, with its lock.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "scsi_test_bus.h"
#include "transport/scsiiosti.h"
#include "win32/clock.h"

namespace zeftest {
namespace {

// A device that answers reads and keeps the thread each command ran on.
class ThreadRecordingDevice : public zefwin::VirtualScsiDevice {
 public:
  zefwin::ScsiAnswer Execute(const zefwin::ScsiRequest& request) override {
    std::lock_guard<std::mutex> guard(lock_);
    threads_.push_back(std::this_thread::get_id());
    // Each answer is filled with the number of commands so far, starting at 1. The 27 commands of
    // the threaded test stay far below 0xEE (238), so a buffer still holding 0xEE was not
    // answered.
    return {scsibus::BusStatus::kDone, 0, {}, Bytes(request.dataInRoom, static_cast<uint8_t>(threads_.size()))};
  }
  std::vector<std::thread::id> Threads() {
    // The list is returned as a copy made under the lock, so the caller can walk it while commands
    // still come in.
    std::lock_guard<std::mutex> guard(lock_);
    return threads_;
  }

 private:
  std::mutex lock_;  // guards threads_: commands come from several threads
  std::vector<std::thread::id> threads_;
};

// One READ (6) of `data` through the worker, its status in `status`.
bool EscapeRead(ScsiIoTypeSTI& worker, Bytes& data, SDKSTIPassthroughC::StatusArea& status) {
  SDKSTIPassthroughC::EscapeRequest request{};
  request.direction = SDK_STI_DATA_IN;
  // The length travels in the single byte 4 of the command, so `data` may hold at most 255 bytes;
  // a 16-byte buffer gives 0x10 there.
  const uint8_t cdb[6] = {0x08, 0, 0, 0, static_cast<uint8_t>(data.size()), 0};
  std::copy(std::begin(cdb), std::end(cdb), request.cdb);
  request.cdbLength = 6;
  request.dataLength = static_cast<uint32_t>(data.size());
  // The request carries addresses as 32-bit numbers, and the answer comes back through them: the
  // bytes into `data`, the device's result into `status`. The return value alone does not tell how
  // the command ended, so callers check both.
  request.dataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.data()));
  request.statusAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&status));
  return worker.Escape(request);
}

// The parameter is the WOW64 answer, so each test runs once for either way of calling the service.
// The worker is driven in a fixed order: name, open, lock, then commands. Two family devices are
// on the bus: one notes the threads its commands ran on, the other is scripted and keeps its
// requests.
class StiWorkerTest : public TransportBusTest, public ::testing::WithParamInterface<bool> {
 protected:
  StiWorkerTest() {
    zefwin::SetWow64ForTests(GetParam());
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 2, 0}, device_));
    EXPECT_TRUE(zefwin::AttachScsiDevice({0, 5, 0}, other_));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 2, 0}, FamilyIdentity(u"ZEFSTI\\0000")));
    EXPECT_TRUE(zefwin::ShowAsStillImage({0, 5, 0}, FamilyIdentity(u"ZEFSTI\\0001")));
    worker_ = std::make_unique<ScsiIoTypeSTI>();
  }
  // On the heap, made once the WOW64 answer is set (see StiWorkerThreadTest).
  std::unique_ptr<ScsiIoTypeSTI> worker_;
  std::shared_ptr<ThreadRecordingDevice> device_ = std::make_shared<ThreadRecordingDevice>();
  std::shared_ptr<ScriptedDevice> other_ = InquiryDevice();
};

TEST_P(StiWorkerTest, EveryCallRunsOnTheWorkerThreadUnderWow64AndOnTheCallersOtherwise) {
  ScsiIoTypeSTI& worker = *worker_;
  EXPECT_EQ(worker.IsWow64(), GetParam());
  ASSERT_EQ(worker.Records().size(), 2u);
  worker.SetDeviceName(u"ZEFSTI\\0000");
  worker.OpenDevice();
  ASSERT_TRUE(worker.IsOpen());
  ASSERT_TRUE(worker.LockDevice());
  constexpr int kCallers = 3;
  constexpr int kCalls = 8;
  std::vector<std::thread> callers;
  // Both vectors get their full size before the threads start, and each caller writes only its own
  // element, so they need no lock. They are read after the joins.
  std::vector<int> good(kCallers, 0);
  std::vector<std::thread::id> callerIds(kCallers);
  for (int c = 0; c < kCallers; ++c) {
    // `c` is captured by value because the loop changes it while the threads run.
    callers.emplace_back([&, c] {
      callerIds[c] = std::this_thread::get_id();
      for (int i = 0; i < kCalls; ++i) {
        Bytes data(16, 0xEE);
        SDKSTIPassthroughC::StatusArea status{};
        if (EscapeRead(worker, data, status) && status.status == SDK_STI_STATUS_GOOD && data[0] != 0xEE) ++good[c];
      }
      Bytes raw(4, 0xEE);
      uint32_t length = 4;
      // `length` goes in as the room in the buffer and comes back as the bytes read, so a short
      // read would not count as good.
      if (worker.RawRead(raw.data(), &length, nullptr) == S_OK && length == 4) ++good[c];
    });
  }
  for (std::thread& caller : callers) caller.join();
  worker.UnlockDevice();
  // Each caller makes 8 escape reads and one raw read, so the expected result is 9 for each of the
  // three.
  EXPECT_EQ(good, std::vector<int>(kCallers, kCalls + 1));

  const std::vector<std::thread::id> threads = device_->Threads();
  // 3 callers times 9 calls is 27 commands. Opening and locking add none, as they send nothing to
  // the device.
  ASSERT_EQ(threads.size(), static_cast<size_t>(kCallers * (kCalls + 1)));
  for (const std::thread::id ranOn : threads) {
    const bool onACaller = std::find(callerIds.begin(), callerIds.end(), ranOn) != callerIds.end();
    if (GetParam()) {
      // One thread ran them all, and it is neither a caller nor the test's own thread.
      EXPECT_EQ(ranOn, threads[0]);
      EXPECT_FALSE(onACaller);
      EXPECT_NE(ranOn, std::this_thread::get_id());
    } else {
      EXPECT_TRUE(onACaller);
    }
  }
}

TEST_P(StiWorkerTest, TheOpenDeviceIsKeptForItsNameAndReplacedForAnother) {
  zefwin::ScopedVirtualClock clock(0, true);
  ScsiIoTypeSTI& worker = *worker_;
  auto rivalWorker = std::make_unique<ScsiIoTypeSTI>();
  ScsiIoTypeSTI& rival = *rivalWorker;
  rival.SetTimeout(0);
  worker.SetDeviceName(u"ZEFSTI\\0000");
  worker.OpenDevice();
  ASSERT_TRUE(worker.LockDevice());
  // The same name is set and opened again without a second LockDevice. The read that follows works
  // only if both the open device and its lock were kept.
  worker.SetDeviceName(u"ZEFSTI\\0000");
  worker.OpenDevice();
  Bytes data(4);
  SDKSTIPassthroughC::StatusArea status{};
  EXPECT_TRUE(EscapeRead(worker, data, status)) << "still open, still locked";
  EXPECT_EQ(status.status, SDK_STI_STATUS_GOOD);

  rival.SetDeviceName(u"ZEFSTI\\0000");
  // A second worker may open the device while the first holds it; what it cannot get is the lock.
  rival.OpenDevice();
  EXPECT_FALSE(rival.LockDevice());
  worker.SetDeviceName(u"ZEFSTI\\0001");
  // There is no UnlockDevice before this. Opening under another name closes the first device,
  // which frees its lock for the rival.
  worker.OpenDevice();
  EXPECT_TRUE(rival.LockDevice()) << "the first device was closed, and its lock given up";
  // The new device is not locked by the old device's lock.
  ASSERT_TRUE(worker.LockDevice());
  // The request is built by hand because EscapeRead sends a READ, while the scripted device is
  // checked by its INQUIRY answer.
  Bytes inquiry(36);
  SDKSTIPassthroughC::EscapeRequest request{};
  request.direction = SDK_STI_DATA_IN;
  const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
  std::copy(std::begin(cdb), std::end(cdb), request.cdb);
  request.cdbLength = 6;
  request.dataLength = 36;
  request.dataAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inquiry.data()));
  request.statusAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&status));
  EXPECT_TRUE(worker.Escape(request));
  EXPECT_EQ(status.status, SDK_STI_STATUS_GOOD);
  EXPECT_EQ(inquiry, kScannerInquiry);
  // The INQUIRY is the only command the second device saw, so replacing the device and locking the
  // new one sent it nothing.
  EXPECT_EQ(OperationsOf(*other_), Bytes{0x12});
}

TEST_P(StiWorkerTest, WithoutAnOpenDeviceNothingIsSent) {
  ScsiIoTypeSTI& worker = *worker_;
  Bytes data(4, 0xEE);
  // The status starts at 7 as a marker; finding 7 afterwards shows that a failed Escape left the
  // area untouched.
  SDKSTIPassthroughC::StatusArea status{7, {}};
  EXPECT_FALSE(EscapeRead(worker, data, status));
  EXPECT_EQ(status.status, 7u);
  uint32_t length = 4;
  // The result is 1 (S_FALSE), which the FAILED macro does not count as an error, so callers have
  // to compare with S_OK.
  EXPECT_EQ(worker.RawRead(data.data(), &length, nullptr), 1);
  EXPECT_EQ(worker.RawWrite(data.data(), 4, nullptr), 1);
  // LockDevice answers true with no device open, so its result does not prove that a device is
  // held.
  EXPECT_TRUE(worker.LockDevice());
  EXPECT_FALSE(worker.QueryFeature());
  EXPECT_TRUE(device_->Threads().empty());
}

INSTANTIATE_TEST_SUITE_P(Wow64, StiWorkerTest, ::testing::Values(false, true));

}  // namespace
}  // namespace zeftest
