// The device's I/O part.
#include "device/krv400io.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "device/krv400netpacket.h"
#include "device/krv400tokens.h"
#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "include/sdkscsi.h"
#include "transport/scsiiosti.h"
#include "transport/sdkgeneric.h"
#include "transport/sdkwow64.h"
#include "win32/clock.h"

namespace {

// The INQUIRY for 36 bytes that a pass-through transport without a route
// does not carry out.
constexpr std::array<uint8_t, SCSI_CDB6_LENGTH> kStandardInquiry = {
    SCSI_OP_INQUIRY, 0, 0, 0, SCSI_INQUIRY_STANDARD_LENGTH, 0};

// Compares the first six bytes alone, so a longer block that begins with the same command matches
// too. The size test comes first because std::equal would read past a shorter block.
bool IsStandardInquiry(std::span<const uint8_t> command) {
  return command.size() >= kStandardInquiry.size() &&
         std::equal(kStandardInquiry.begin(), kStandardInquiry.end(), command.begin());
}

bool IsOwnNetworkName(const char* name) {
  return strncasecmp(name, KRV_NETWORK_NAME_PREFIX, std::strlen(KRV_NETWORK_NAME_PREFIX)) == 0;
}

}  // namespace

KRV400IoC::KRV400IoC() = default;

KRV400IoC::~KRV400IoC() = default;

// Both values come from the last request that set them: a write request stores only the result, so
// the read size is still that of an earlier read.
CommandResult KRV400IoC::LastResult() const {
  CommandResult result;
  result.SetResult(lastResult_.load());
  result.SetReadSize(lastReadSize_.load());
  return result;
}

// The link reports failure in two ways: a returned code when there is no connection, and a raise
// when the ready message is wrong or missing. Only a raise gets the second attempt.
void KRV400IoC::Connect(const char* address) {
  link_ = std::make_unique<DeviceNetSocketC>();
  // A session lives in its connection: the new one opens its own.
  linkSessionClosed_ = true;
  sessionOpenDue_ = true;
  long result;
  try {
    result = link_->Connect(address);
  } catch (const SDKErrorC&) {
    Sleep(KRV_RECONNECT_WAIT_MS);
    try {
      // The same link object is used again; its Connect closes the socket of the failed attempt
      // before it makes a new one.
      result = link_->Connect(address);
    } catch (...) {
      // Without a link object IsNetworkLinkInUse answers false, so later reads and writes do not
      // go to a link that never got ready.
      link_.reset();
      throw;
    }
  }
  if (result != 0) {
    link_.reset();
    SDKThrow(KRV_ERR_NOT_RESPONDING);
  }
  linkInUse_ = true;
}

void KRV400IoC::Disconnect() {
  // Returning here when no link is in use lets Select and Deselect call this whatever was selected
  // before.
  if (!IsNetworkLinkInUse()) return;
  link_->Close();
  link_.reset();
}

void KRV400IoC::ReleaseNetworkLink() {
  // The closed flag turns false at the first Write, so a link that was never written to sends no
  // close message, and a second call sends nothing.
  if (!IsNetworkLinkInUse() || linkSessionClosed_) return;
  link_->CloseSession();
  linkSessionClosed_ = true;
}

void KRV400IoC::Select(const char* name) {
  DropSessionHold();
  sessionOpenDue_ = true;
  Disconnect();
  if (!IsOwnNetworkName(name)) {
    try {
      SDKNetworkDevC::Select(name);
    } catch (const SDKErrorC&) {
      Sleep(KRV_RECONNECT_WAIT_MS);
      // This attempt stands outside the try block, so its error reaches the caller.
      SDKNetworkDevC::Select(name);
    }
    return;
  }
  // While this flag is set, ServeGenericCDB answers without any transfer, so it is cleared before
  // the scanner is connected.
  SetStateFlag(0);
  // The prefix, the opening bracket and at least one character.
  const size_t prefix = std::strlen(KRV_NETWORK_NAME_PREFIX);
  if (std::strlen(name) <= prefix + 1) SDKThrow(SDK_ERR_BAD_NETWORK_NAME);
  // The copy starts after the opening bracket and loses its last character, the closing bracket.
  // "[scan1]" after the prefix gives "scan1]" and then "scan1". A single remaining character is
  // kept, so the address is not empty.
  std::string address(name + prefix + 1);
  if (address.size() >= 2) address.pop_back();
  Connect(address.c_str());
  // Read and Write test the SCSI mode before the link, so a mode left from an earlier selection
  // would draw the bytes away from the new connection.
  ClearScsiMode();
}

void KRV400IoC::EnumReset() {
  SDKNetworkDevC::EnumReset();
  enumIndex_ = 0;
  enumList_ = std::make_unique<NetAddressListC>(GetModuleBaseName());
  enumList_->Load();
}

bool KRV400IoC::EnumNext(std::string* name, std::string* description) {
  // The base is asked on every call, and the stored addresses have their turn once it answers
  // false.
  if (SDKNetworkDevC::EnumNext(name, description)) return true;
  if (!enumList_) return false;
  if (description) description->clear();
  // With two stored addresses, indexes 0 and 1 give names and the third call finds 2 >= 2, drops
  // the list and answers false. Calls after that end at the test for a missing list.
  if (enumIndex_ >= enumList_->GetCount()) {
    enumList_.reset();
    return false;
  }
  // Counted with or without a name to write, so that every walk ends.
  if (name) *name = KRV400NetworkDeviceName(enumList_->GetEntry(enumIndex_));
  ++enumIndex_;
  return true;
}

void KRV400IoC::Deselect() {
  // While the conversation still stands, so that a shared scanner is
  // unlocked on its serving computer.
  DropSessionHold();
  Disconnect();
  SDKNetworkDevC::Deselect();
  EndNetworkMode();
}

bool KRV400IoC::MatchInquiry(const char* hex, const char* mask, long length) {
  return IsNetworkLinkInUse() || SDKNetworkDevC::MatchInquiry(hex, mask, length);
}

// Has to come before the Write it belongs to, because the link puts the number into that data
// message. Without a link the number is dropped, not kept for a later one.
void KRV400IoC::SetExpectedReplyLength(uint32_t length) {
  if (IsNetworkLinkInUse()) link_->SetExpectedReplyLength(length);
}

uint32_t KRV400IoC::Read(std::span<uint8_t> buffer) {
  if (IsScsiMode()) return SDKScsiC::Read(buffer);
  if (!IsNetworkLinkInUse()) return ReadViaMessages(buffer);
  bool repeated = false;
  for (;;) {
    // A short reply sets the mark and reads again into the same buffer. If the next read succeeds,
    // its count is replaced by KRV_ERR_SHORT_REPLY, so a caller must test for that value before
    // using the answer as a length. An error on the repeated read is raised as usual.
    const long result = link_->Read(buffer);
    if (result == KRV_ERR_SHORT_REPLY) {
      repeated = true;
      continue;
    }
    // The link's own refusal of a read past its message is no code of the system.
    if (result == NETLINK_FAILED) SDKThrow(SDK_ERR_OUT_OF_ORDER);
    if (result < 0) SDKThrow(result);
    return static_cast<uint32_t>(repeated ? KRV_ERR_SHORT_REPLY : result);
  }
}

void KRV400IoC::Write(std::span<const uint8_t> data) {
  if (IsScsiMode()) {
    SDKScsiC::Write(data);
    return;
  }
  if (!IsNetworkLinkInUse()) {
    WriteViaMessages(data);
    return;
  }
  if (linkSessionClosed_) {
    link_->OpenSession();
    // Cleared before the answer is read: if that read raises, the session still counts as open, so
    // ReleaseNetworkLink closes it and the next write does not open another.
    linkSessionClosed_ = false;
    // The answer's value says nothing the driver uses.
    uint8_t answer = 0;
    // The byte has to be taken off the connection here, or the next Read would deliver it as the
    // start of the scanner's reply.
    link_->Read(std::span<uint8_t>(&answer, 1));
  }
  link_->SendCommand(NETLINK_TYPE_DATA, data);
}

void KRV400IoC::CheckStatus(long code, const void* status) {
  try {
    SDKSTIPassthroughC::CheckStatus(code, status);
  } catch (const SDKErrorC& error) {
    if (error.code == SDK_ERR_COMMAND_FAILED) SDKThrow(KRV_ERR_IO);
    throw;
  }
}

bool KRV400IoC::AcceptsStiDevice(const SDKStiDeviceRecord* record) {
  return record && AcceptsStiDeviceName(record->description);
}

void KRV400IoC::ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                        uint32_t direction) {
  // A length of 0 means the whole block, and a longer length is cut to the block, since first()
  // must not go past its end. For a 16-byte block, 6 gives 6 bytes, while 0 and 20 both give 16.
  PassThrough(cdbLength != 0 ? cdb.first(std::min<size_t>(cdbLength, cdb.size())) : cdb, data, direction);
}

uint32_t KRV400IoC::ReadViaMessages(std::span<uint8_t> buffer) {
  GenericCDB request;
  CommandResult result;
  // Cleared first, so that bytes the request does not fill are 0 and not the caller's old data.
  std::fill(buffer.begin(), buffer.end(), 0);
  request.SetOperationCode(SDK_GENERIC_READ);
  CommandIn(request, buffer);
  // The transfer's own failure is not raised by the serving side but kept there, so a second
  // request has to fetch it. Nothing may come between the two, or the report could describe
  // another transfer.
  request.SetOperationCode(SDK_GENERIC_REPORT_RESULT);
  Command(request, result);
  if (result.GetResult() != 0) SDKThrow(result.GetResult());
  // The count comes from the instance that owns the device.
  if (result.GetReadSize() > buffer.size()) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  return result.GetReadSize();
}

void KRV400IoC::WriteViaMessages(std::span<const uint8_t> data) {
  GenericCDB request;
  CommandResult result;
  request.SetOperationCode(SDK_GENERIC_WRITE);
  CommandOut(request, data);
  // The report request is how a failed write becomes known here, as the serving side only stores
  // the code.
  request.SetOperationCode(SDK_GENERIC_REPORT_RESULT);
  Command(request, result);
  if (result.GetResult() != 0) SDKThrow(result.GetResult());
}

void KRV400IoC::PassThrough(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction) {
  // This stands before ServeGenericCDB so that the INQUIRY is not sent to a serving computer
  // either.
  if (!IsScsiMode() && IsStandardInquiry(command)) return;
  ServeGenericCDB(command, data, direction);
}

bool KRV400IoC::HasStillImageDevice() const {
  ScsiIoTypeSTI* worker = GetStiWorker();
  return worker && worker->IsOpen();
}

void KRV400IoC::AdjustForWow64() {
  if (wow64Done_) return;
  // The answer holds for the whole process.
  static const bool underWow64 = IsRunningUnderWow64();
  if (!underWow64) {
    wow64Done_ = true;
    return;
  }
  // With no Still Image device open yet, the done flag stays false and the next request tries
  // again.
  if (HasStillImageDevice()) {
    GetStiWorker()->SetDirectEscape(true);
    wow64Done_ = true;
  }
}

// Failures arrive in two ways: the SCSI read raises, which ServeGenericCDB turns into a code,
// while the raw transfer answers false. A missing image library counts as a failed transfer.
long KRV400IoC::ServeRead(std::span<uint8_t> data) {
  if (IsScsiMode()) {
    WithDeviceLock([&] { SDKScsiC::Read(data); });
    return 0;
  }
  if (!HasStillImageDevice()) return KRV_ERR_NOT_RESPONDING;
  const bool read = WithDeviceLock([&] { return imageLib_ && imageLib_->RawRead(data); });
  return read ? 0 : KRV_ERR_SESSION_REFUSED;
}

long KRV400IoC::ServeWrite(std::span<const uint8_t> data) {
  if (IsScsiMode()) {
    WithDeviceLock([&] { SDKScsiC::Write(data); });
    return 0;
  }
  if (!HasStillImageDevice()) return KRV_ERR_NOT_RESPONDING;
  const bool written = WithDeviceLock([&] { return imageLib_ && imageLib_->RawWrite(data); });
  return written ? 0 : KRV_ERR_SESSION_REFUSED;
}

void KRV400IoC::ServeGenericCDB(std::span<const uint8_t> command, std::span<uint8_t> data, uint32_t direction) {
  // Nothing is transferred in this state; a reading caller gets zeros, and the stored result stays
  // as it was.
  if (GetStateFlag()) {
    if (direction == SDK_DIR_IN) std::fill(data.begin(), data.end(), 0);
    return;
  }
  if (IsNetworkMode()) {
    // The serving computer keeps the result of a remote request, so the values stored here are not
    // touched.
    ExecuteRemoteCommand(command, static_cast<uint32_t>(command.size()), data, direction);
    return;
  }
  // The serving end's model check may never have run to make it.
  if (IsServing() && !imageLib_) imageLib_ = CreateImageHelperLib(*this);
  AdjustForWow64();
  GenericCDB request;
  request.Assign(command);
  const uint32_t operation = request.GetOperationCode();
  if (operation == SDK_GENERIC_REPORT_RESULT) {
    const CommandResult result = LastResult();
    // Copies no more than the caller has room for, so a smaller buffer gets the front part of the
    // block.
    std::copy_n(result.GetBuffer(), std::min<size_t>(result.GetLength(), data.size()), data.begin());
    return;
  }
  // Any other operation is ignored, with the data and the stored result left alone.
  if (operation != SDK_GENERIC_READ && operation != SDK_GENERIC_WRITE) return;
  try {
    if (operation == SDK_GENERIC_READ) {
      std::fill(data.begin(), data.end(), KRV_UNREAD_FILL);
      lastResult_ = static_cast<int32_t>(ServeRead(data));
      // This is the size asked for, not a count of bytes received, and it is stored even when
      // ServeRead returned a failure code. Readers must therefore look at the result first, as
      // ReadViaMessages does. A raise skips this line and leaves the earlier size.
      lastReadSize_ = static_cast<uint32_t>(data.size());
    } else {
      lastResult_ = static_cast<int32_t>(ServeWrite(data));
    }
  } catch (const SDKErrorC& error) {
    lastResult_ = static_cast<int32_t>(error.code);
  }
  // Placed after the catch so that a failed transfer's code is kept for the client too.
  if (IsServing()) KeepStatusData(LastResult());
}

bool KRV400IoC::AcceptsStiDeviceName(const char* name) {
  return name && strncasecmp(name, KRV_FAMILY_TITLE, std::strlen(KRV_FAMILY_TITLE)) == 0;
}
