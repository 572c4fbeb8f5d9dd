// The scanner driver's escapes: a SCSI command in the record form and in
// the flat form, with the CDB room of 10 bytes, the status and sense it
// reports, short answers, and the feature query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "sti_support.h"

namespace zeftest {
namespace {

using zefwin::StiFlatScsiHeader;
using zefwin::StiScsiRequest;
using zefwin::StiScsiStatus;

constexpr zefwin::ScsiAddress kScanner{0, 2, 0};
constexpr zefwin::ScsiAddress kTestDevice{0, 3, 0};
// These are 18 bytes, while a status record has room for 64; the rest of that room is expected to
// be zero.
const Bytes kSense = {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0};

// Builds a command in the record form, where the data and the status are reached through addresses
// inside the record and not through the buffers of Escape.
StiScsiRequest Record(const Bytes& cdb, uint32_t direction, void* data, uint32_t length, StiScsiStatus* status) {
  StiScsiRequest request{};
  request.direction = direction;
  // The copy is limited to the CDB room, while cdbLength below keeps the size that was given. A
  // test can thus announce more than the room holds without overrunning it here.
  std::memcpy(request.cdb, cdb.data(), std::min<size_t>(cdb.size(), sizeof request.cdb));
  request.cdbLength = static_cast<uint16_t>(cdb.size());
  request.dataLength = length;
  // The record stores addresses in 32 bits, so the data and the status must lie where an address
  // fits in that width; a higher one would be cut.
  request.data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
  request.status = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(status));
  return request;
}

// The flat form's input: the header, then (unless reading) the data.
Bytes FlatInput(const Bytes& cdb, uint32_t direction, uint32_t length, const Bytes& data = {}) {
  StiFlatScsiHeader header{};
  header.direction = direction;
  std::memcpy(header.cdb, cdb.data(), std::min<size_t>(cdb.size(), sizeof header.cdb));
  header.cdbLength = static_cast<uint16_t>(cdb.size());
  header.dataLength = length;
  // A read's header is padded to 28 bytes, as the worker pads it.
  const size_t headerRoom = direction == zefwin::kStiDataIn ? 28 : sizeof header;
  // The filler leaves the padding of a read non-zero, so the service must not depend on its
  // contents.
  Bytes input(headerRoom + data.size(), 0xCC);
  std::memcpy(input.data(), &header, sizeof header);
  std::copy(data.begin(), data.end(), input.begin() + static_cast<std::ptrdiff_t>(headerRoom));
  return input;
}

// Sets every byte to 0xEE, so a status or sense byte that the service forgets to write cannot pass
// for a result.
StiScsiStatus StaleStatus() {
  StiScsiStatus status;
  std::memset(&status, 0xEE, sizeof status);
  return status;
}

// Runs the same kinds of command through both forms, on a simulated scanner that gives real
// answers and on a scripted device that tests can replace and whose requests they can count.
class ScsiEscapeTest : public BusTest {
 protected:
  ScsiEscapeTest() {
    EXPECT_TRUE(onBus_);
    EXPECT_EQ(scanner_->lpVtbl->LockDevice(scanner_.get(), 0), S_OK);
    EXPECT_EQ(other_->lpVtbl->LockDevice(other_.get(), 0), S_OK);
  }
  // There is no output buffer: results come back through the addresses in the record. Passing the
  // record by value is therefore enough, and the caller still sees its status and data change.
  static HRESULT EscapeRecord(const Held<IStiDevice>& device, StiScsiRequest request) {
    return device->lpVtbl->Escape(device.get(), zefwin::kStiEscapeScsi, &request, sizeof request, nullptr, 0,
                                  nullptr);
  }
  // The flat form holds no addresses. Command and outgoing data are in the input, while status and
  // incoming data are in the output, whose size is the room offered and whose used part is
  // reported in actual.
  static HRESULT EscapeFlat(const Held<IStiDevice>& device, Bytes input, Bytes& output, DWORD& actual) {
    return device->lpVtbl->Escape(device.get(), zefwin::kStiEscapeScsi, input.data(),
                                  static_cast<DWORD>(input.size()), output.data(), static_cast<DWORD>(output.size()),
                                  &actual);
  }

  // Both devices are on the bus before the service opens them.
  bool PutOnBus() {
    return zefwin::AttachScsiSocket(kScanner, sim_.socket) &&
           zefwin::ShowAsStillImage(kScanner, Identity(u"ZEFSTI\\0000", 1)) &&
           zefwin::AttachScsiDevice(kTestDevice, testDevice_) &&
           zefwin::ShowAsStillImage(kTestDevice, Identity(u"ZEFSTI\\0001"));
  }

  SimOnBus sim_;
  std::shared_ptr<ScriptedDevice> testDevice_ = std::make_shared<ScriptedDevice>();
  // This initialiser does the attaching, so it must stay below the two device members and above
  // the service and the opened devices.
  const bool onBus_ = PutOnBus();
  Held<IStillImageW> service_ = OpenService();
  Held<IStiDevice> scanner_ = OpenDevice(service_.get(), u"ZEFSTI\\0000");
  Held<IStiDevice> other_ = OpenDevice(service_.get(), u"ZEFSTI\\0001");
};

TEST_F(ScsiEscapeTest, TheRecordFormRunsAnInquiryOnTheScanner) {
  Bytes inquiry(36, 0xEE);
  StiScsiStatus status = StaleStatus();
  // The length of 36 is stated twice, in the CDB for the device and in the record for the
  // transfer.
  EXPECT_EQ(EscapeRecord(scanner_, Record({0x12, 0, 0, 0, 36, 0}, zefwin::kStiDataIn, inquiry.data(), 36, &status)),
            S_OK);
  EXPECT_EQ(status.status, uint32_t{SS_COMP});
  EXPECT_EQ(Bytes(status.sense, status.sense + 64), Bytes(64, 0)) << "no stale sense stays";
  EXPECT_EQ(inquiry, InquiryOf("KR-4400"));
}

TEST_F(ScsiEscapeTest, TheCdbRoomIsTenBytes) {
  const Bytes ten = {0x28, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  StiScsiStatus status = StaleStatus();
  // Ten bytes fill the room exactly and must arrive unchanged; the refused cases below start one
  // byte above that.
  EXPECT_EQ(EscapeRecord(other_, Record(ten, zefwin::kStiNoData, nullptr, 0, &status)), S_OK);
  EXPECT_EQ(status.status, uint32_t{SS_COMP});
  ASSERT_EQ(testDevice_->Requests().size(), 1u);
  EXPECT_EQ(testDevice_->Requests()[0].cdb, ten);

  struct Case {
    const char* what;
    uint16_t cdbLength;
    uint32_t direction;
  } refused[] = {{"one byte over", 11, zefwin::kStiNoData},
                 {"far over", 0xFFFF, zefwin::kStiNoData},
                 {"no CDB", 0, zefwin::kStiNoData},
                 {"an unknown direction", 6, 3}};
  for (const Case& c : refused) {
    StiScsiRequest request = Record(ten, c.direction, nullptr, 0, &status);
    // The length is overwritten after the record is built, because Record derives it from the CDB.
    // The value 0xFFFF would lead to a read far past the record if it were used before being
    // checked.
    request.cdbLength = c.cdbLength;
    // The status is made stale again for each case, so that the result of the previous one cannot
    // satisfy the check.
    status = StaleStatus();
    EXPECT_EQ(EscapeRecord(other_, request), STIERR_INVALID_PARAM) << c.what;
    EXPECT_EQ(status.status, uint32_t{SS_INVALID_CMD}) << c.what;

    Bytes input = FlatInput(ten, c.direction, 0);
    // The length field is patched in place here, as FlatInput also takes it from the size of the
    // CDB.
    std::memcpy(input.data() + offsetof(StiFlatScsiHeader, cdbLength), &c.cdbLength, 2);
    // The smallest output the flat form takes: 68 bytes of status and 4 for a count.
    Bytes output(72, 0xEE);
    DWORD actual = 99;
    EXPECT_EQ(EscapeFlat(other_, input, output, actual), STIERR_INVALID_PARAM) << c.what;
    EXPECT_EQ(actual, 0u) << c.what;
    // A refused flat command leaves the output as it was, stale status included. The caller learns
    // of the refusal from the return value and from the count of 0.
    EXPECT_EQ(output, Bytes(72, 0xEE)) << c.what;
  }
  EXPECT_EQ(testDevice_->Requests().size(), 1u) << "nothing refused reached the device";
}

TEST_F(ScsiEscapeTest, RecordsThatCannotRunAreRefused) {
  Bytes data(8);
  StiScsiStatus status = StaleStatus();
  // Eight bytes are wanted but there is no address to put them at. The status address is valid, so
  // the refusal is written there as well.
  EXPECT_EQ(EscapeRecord(other_, Record({0x08, 0, 0, 0, 8, 0}, zefwin::kStiDataIn, nullptr, 8, &status)),
            STIERR_INVALID_PARAM);
  EXPECT_EQ(status.status, uint32_t{SS_INVALID_CMD});
  // Without a status address the return value is the one place left to report the refusal.
  EXPECT_EQ(EscapeRecord(other_, Record({0x08, 0, 0, 0, 8, 0}, zefwin::kStiDataIn, data.data(), 8, nullptr)),
            STIERR_INVALID_PARAM);
  StiScsiRequest request = Record({0x00, 0, 0, 0, 0, 0}, zefwin::kStiNoData, nullptr, 0, &status);
  // An input of 31 bytes is too short to hold the record and must be refused before its fields are
  // used.
  EXPECT_EQ(other_->lpVtbl->Escape(other_.get(), zefwin::kStiEscapeScsi, &request, 31, nullptr, 0, nullptr),
            STIERR_INVALID_PARAM);
  // An unknown escape code is unsupported, which is a different answer from a known code with bad
  // parameters.
  EXPECT_EQ(other_->lpVtbl->Escape(other_.get(), 7, &request, sizeof request, nullptr, 0, nullptr),
            STIERR_UNSUPPORTED);
  EXPECT_TRUE(testDevice_->Requests().empty());
}

TEST_F(ScsiEscapeTest, CommandsNeedTheLock) {
  // The fixture has locked the device, so the lock has to be given up first.
  ASSERT_EQ(other_->lpVtbl->UnLockDevice(other_.get()), S_OK);
  StiScsiStatus status = StaleStatus();
  EXPECT_EQ(EscapeRecord(other_, Record({0x00, 0, 0, 0, 0, 0}, zefwin::kStiNoData, nullptr, 0, &status)),
            STIERR_NEEDS_LOCK);
  // The record form also marks the status when the lock is missing, so a caller that looks at the
  // status alone does not take the command for done.
  EXPECT_EQ(status.status, uint32_t{SS_INVALID_CMD});
  Bytes output(72, 0xEE);
  DWORD actual = 99;
  EXPECT_EQ(EscapeFlat(other_, FlatInput({0x00, 0, 0, 0, 0, 0}, zefwin::kStiNoData, 0), output, actual),
            STIERR_NEEDS_LOCK);
  EXPECT_EQ(actual, 0u);
  EXPECT_TRUE(testDevice_->Requests().empty());
}

TEST_F(ScsiEscapeTest, FailuresAndShortAnswersAreNeverGoodStatus) {
  struct Case {
    const char* what;
    zefwin::ScsiAnswer answer;
    uint32_t status;
    Bytes sense;
  } cases[] = {
      {"check condition", CheckCondition(kSense), SS_ERR, kSense},
      {"busy", {scsibus::BusStatus::kDone, scsibus::kStatusBusy, {}, {}}, SS_ERR, {}},
      {"fewer bytes than asked", {scsibus::BusStatus::kDone, 0, {}, {1, 2, 3}}, SS_ERR, {}},
      {"no unit there", {scsibus::BusStatus::kNoDevice, 0, {}, {}}, SS_NO_DEVICE, {}},
  };
  for (const Case& c : cases) {
    // Replaces the device at the same address for each case; the device object opened by the
    // fixture then talks to the new one.
    zefwin::AttachScsiDevice(kTestDevice, std::make_shared<ScriptedDevice>(
                                              [&](const zefwin::ScsiRequest&) { return c.answer; }));
    Bytes data(8, 0xEE);
    StiScsiStatus status = StaleStatus();
    // A device that answered, even with an error, makes the call itself succeed, and the failure
    // is found in the status. Only a missing unit fails the call.
    const HRESULT expected = c.status == SS_NO_DEVICE ? STIERR_DEVICE_NOTREADY : S_OK;
    EXPECT_EQ(EscapeRecord(other_, Record({0x08, 0, 0, 0, 8, 0}, zefwin::kStiDataIn, data.data(), 8, &status)),
              expected)
        << c.what;
    EXPECT_EQ(status.status, c.status) << c.what;
    Bytes sense = c.sense;
    // The expected sense is filled up with zeros to 64 bytes, so stale bytes after the 18 real
    // ones, or in a case without sense, are caught.
    sense.resize(64, 0);
    EXPECT_EQ(Bytes(status.sense, status.sense + 64), sense) << c.what;
    // Bytes that came are stored even when the command counts as failed. The short answer leaves
    // 1, 2, 3 followed by five untouched 0xEE bytes.
    Bytes written = c.answer.dataIn;
    written.resize(8, 0xEE);
    EXPECT_EQ(data, written) << c.what;

    // The flat form reports the same, and its count shows a short answer.
    Bytes output(68 + 8, 0xEE);
    DWORD actual = 0;
    EXPECT_EQ(EscapeFlat(other_, FlatInput({0x08, 0, 0, 0, 8, 0}, zefwin::kStiDataIn, 8), output, actual), expected)
        << c.what;
    uint32_t flatStatus = 0;
    std::memcpy(&flatStatus, output.data(), 4);
    EXPECT_EQ(flatStatus, c.status) << c.what;
    // The count covers the status and the bytes that really came: 68 + 3 = 71 for the short answer
    // and 68 for the cases without data.
    EXPECT_EQ(actual, 68 + c.answer.dataIn.size()) << c.what;
  }
}

TEST_F(ScsiEscapeTest, TheFlatFormCarriesDataInAfterTheStatus) {
  // A data-in command of 100 bytes: a 28-byte input and exactly 168 bytes back.
  Bytes block(100);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
  zefwin::AttachScsiDevice(kTestDevice, std::make_shared<ScriptedDevice>([&](const zefwin::ScsiRequest& request) {
                             // The block is sent only if the request offers exactly 100 bytes, so
                             // a wrong transfer length would end as a short answer.
                             const Bytes data = request.dataInRoom == 100 ? block : Bytes{};
                             return zefwin::ScsiAnswer{scsibus::BusStatus::kDone, 0, {}, data};
                           }));
  const Bytes input = FlatInput({0x08, 0, 0, 0, 100, 0}, zefwin::kStiDataIn, 100);
  ASSERT_EQ(input.size(), 28u);
  Bytes output(168, 0xEE);
  DWORD actual = 0;
  EXPECT_EQ(EscapeFlat(other_, input, output, actual), S_OK);
  EXPECT_EQ(actual, 168u);
  Bytes expectedStatus(68, 0);
  // SS_COMP lies in the first byte because the status is a little-endian 32-bit value; the other
  // 67 bytes, sense included, must be zero.
  expectedStatus[0] = SS_COMP;
  EXPECT_EQ(Bytes(output.begin(), output.begin() + 68), expectedStatus);
  EXPECT_EQ(Bytes(output.begin() + 68, output.end()), block);

  // One byte less than the 68 + 100 needed. The command is refused as a whole and not cut to fit,
  // and the count falls from 168 to 0.
  Bytes small(167, 0xEE);
  EXPECT_EQ(EscapeFlat(other_, input, small, actual), STIERR_INVALID_PARAM) << "no room for the data";
  EXPECT_EQ(actual, 0u);
  EXPECT_EQ(small, Bytes(167, 0xEE));
}

TEST_F(ScsiEscapeTest, TheFlatFormCarriesDataOutAfterTheHeader) {
  const Bytes unit = {0x1C, 'X'};
  Bytes output(72, 0xEE);
  DWORD actual = 0;
  EXPECT_EQ(EscapeFlat(scanner_, FlatInput({0x0A, 0, 0, 0, 2, 0}, zefwin::kStiDataOut, 2, unit), output, actual),
            S_OK);
  // Apart from reads, the output is the 68 status bytes and a 32-bit count of the bytes sent, here
  // 2, at offset 68.
  EXPECT_EQ(actual, 72u);
  uint32_t status = 0;
  uint32_t sent = 0;
  std::memcpy(&status, output.data(), 4);
  std::memcpy(&sent, output.data() + 68, 4);
  EXPECT_EQ(status, uint32_t{SS_COMP});
  EXPECT_EQ(sent, 2u);
  // The scanner took the session opening: it answers with its acknowledgement.
  Bytes ack(68 + 1, 0xEE);
  EXPECT_EQ(EscapeFlat(scanner_, FlatInput({0x08, 0, 0, 0, 1, 0}, zefwin::kStiDataIn, 1), ack, actual), S_OK);
  EXPECT_EQ(actual, 69u);
  EXPECT_EQ(ack[68], 0x06);

  // The header announces two bytes and the input carries one, so running it would mean reading
  // past the end of the input.
  const Bytes cut = FlatInput({0x0A, 0, 0, 0, 2, 0}, zefwin::kStiDataOut, 2, {0x1C});
  EXPECT_EQ(EscapeFlat(scanner_, cut, output, actual), STIERR_INVALID_PARAM) << "fewer data than announced";
  // Even a command without data needs the full 72 bytes of output, as its count is written too; 71
  // are refused.
  Bytes short72(71);
  EXPECT_EQ(EscapeFlat(scanner_, FlatInput({0x00, 0, 0, 0, 0, 0}, zefwin::kStiNoData, 0), short72, actual),
            STIERR_INVALID_PARAM);
}

TEST_F(ScsiEscapeTest, AnUnreachableTargetReportsNoDevice) {
  // The name is a fresh one that no scanner was started for. Attaching works on the name, and the
  // missing target shows when a command is sent.
  zefwin::AttachScsiSocket(kTestDevice, UniqueSocketName());
  StiScsiStatus status = StaleStatus();
  EXPECT_EQ(EscapeRecord(other_, Record({0x00, 0, 0, 0, 0, 0}, zefwin::kStiNoData, nullptr, 0, &status)),
            STIERR_DEVICE_NOTREADY);
  EXPECT_EQ(status.status, uint32_t{SS_NO_DEVICE});
}

TEST_F(ScsiEscapeTest, TheFeatureQueryAnswersInEitherBuffer) {
  uint32_t value = 0;
  DWORD actual = 0;
  // Into the output, as under WOW64.
  EXPECT_EQ(scanner_->lpVtbl->Escape(scanner_.get(), zefwin::kStiEscapeFeature, nullptr, 0, &value, 4, &actual),
            S_OK);
  EXPECT_EQ(value, 1u);
  EXPECT_EQ(actual, 4u);
  // Into the input when there is no output.
  value = 0;
  EXPECT_EQ(scanner_->lpVtbl->Escape(scanner_.get(), zefwin::kStiEscapeFeature, &value, 4, nullptr, 0, &actual),
            S_OK);
  EXPECT_EQ(value, 1u);
  // A value other than 0 and 1 at the start shows that the 0 below was written by the call.
  value = 9;
  EXPECT_EQ(other_->lpVtbl->Escape(other_.get(), zefwin::kStiEscapeFeature, &value, 4, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(value, 0u);
  uint16_t tooSmall = 0;
  EXPECT_EQ(scanner_->lpVtbl->Escape(scanner_.get(), zefwin::kStiEscapeFeature, &tooSmall, 2, nullptr, 0, nullptr),
            STIERR_INVALID_PARAM);
  // An output that is present but too small is an error. The service does not fall back to the
  // input, although that has room for the 4 bytes.
  EXPECT_EQ(scanner_->lpVtbl->Escape(scanner_.get(), zefwin::kStiEscapeFeature, &value, 4, &tooSmall, 2, nullptr),
            STIERR_INVALID_PARAM);
  EXPECT_EQ(tooSmall, 0u);
}

}  // namespace
}  // namespace zeftest
