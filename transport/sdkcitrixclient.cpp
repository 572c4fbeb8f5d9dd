#include "transport/sdkcitrixclient.h"

#include <cstring>
#include <memory>
#include <new>

#include "include/sdk.h"
#include "include/sdkpacket.h"
#include "kit/lk1.h"
#include "transport/sdkchannel.h"
#include "transport/sdkcitrixlocal.h"
#include "transport/sdkcitrixsocket.h"

namespace {

// The size the engine is told for the open record.
constexpr uint16_t kOpenRecordSize = 24;
// The size the engine is told for the information record.
constexpr uint16_t kInfoRecordSize = 8;
// The size reported for a query of another class.
constexpr uint16_t kOtherQuerySize = 16;
constexpr const char* kHostModuleName = "ICA";
constexpr uint8_t kVersion = 1;
// A channel number the mask can hold.
constexpr uint16_t kChannelLimit = 32;

// Made on first use by an entry and destroyed by the close entry (the
// engine's thread), found by the request thread's endpoints: the pointer is
// guarded by this lock.
std::mutex instanceLock;
std::unique_ptr<CCitrixClient> instance;

}  // namespace

CCitrixClient* CCitrixClient::Instance() {
  std::lock_guard<std::mutex> lock(instanceLock);
  if (!instance) instance.reset(new (std::nothrow) CCitrixClient);
  return instance.get();
}

CCitrixClient* CCitrixClient::Existing() {
  std::lock_guard<std::mutex> lock(instanceLock);
  return instance.get();
}

void CCitrixClient::Destroy() {
  CCitrixClient* going = Existing();
  if (!going) return;
  // Stopped while it can still be found: the request thread's endpoints use
  // it until the thread has ended.
  going->Stop();
  std::lock_guard<std::mutex> lock(instanceLock);
  instance.reset();
}

CCitrixClient::~CCitrixClient() { Stop(); }

void CCitrixClient::Stop() {
  CCitrixBase::Stop();
  if (requestThread_) {
    // The request thread's waits end with the stop: its Receive answers an
    // error, and a local command ends by its own time-outs.
    WaitForSingleObject(requestThread_, INFINITE);
    CloseHandle(requestThread_);
    requestThread_ = nullptr;
  }
  SetOpen(false);
}

int CCitrixClient::DriverOpen(const IcaOpenRecord& open, uint32_t& channelMask, uint16_t& size) {
  size = kOpenRecordSize;
  if (!open.callWd) return ICA_MISSING_POINTER;
  if (IsOpen()) return ICA_BAD_REQUEST;
  IcaOpenChannel channel{};
  MakeVirtualChannelName(channel.name);
  IcaWdRecord query{ICA_WD_OPEN_CHANNEL, &channel, sizeof channel};
  int answer = open.callWd(open.engine, ICA_WD_QUERY_INFORMATION, &query);
  if (answer != ICA_OK) return answer;
  if (channel.channel >= kChannelLimit) return ICA_NO_SUCH_CHANNEL;
  IcaWriteHook hook{};
  hook.channel = channel.channel;
  hook.driver = this;
  hook.arrival = [](void* driver, uint16_t number, const uint8_t* bytes, uint16_t length) {
    if (driver && bytes) static_cast<CCitrixClient*>(driver)->DataArrival(number, {bytes, length});
  };
  IcaWdRecord set{ICA_WD_WRITE_HOOK, &hook, sizeof hook};
  answer = open.callWd(open.engine, ICA_WD_SET_INFORMATION, &set);
  if (answer != ICA_OK) return answer;
  channelMask = 1u << channel.channel;
  if (!hook.reserve || !hook.append || !hook.write || !hook.appendHeader) return ICA_MISSING_POINTER;
  // Each piece goes out behind its virtual driver header.
  if (hook.maximumWriteSize <= ICA_VD_HEADER_SIZE) return ICA_BUFFER_TOO_SMALL;
  channel_ = channel.channel;
  wd_ = hook.wd;
  reserve_ = hook.reserve;
  append_ = hook.append;
  write_ = hook.write;
  appendHeader_ = hook.appendHeader;
  SetMaximumWriteSize(static_cast<uint16_t>(hook.maximumWriteSize - ICA_VD_HEADER_SIZE));
  ClearStop();
  ClearQueues();
  SetOpen(true);
  requestThread_ = CreateThread(nullptr, 0, &CCitrixClient::RequestProc, this, 0, nullptr);
  if (!requestThread_) {
    SetOpen(false);
    return ICA_OUT_OF_MEMORY;
  }
  SetThreadPriority(requestThread_, THREAD_PRIORITY_ABOVE_NORMAL);
  return ICA_OK;
}

int CCitrixClient::DriverInfo(const IcaVirtualDriver* driver, IcaInfoRecord* record, uint16_t* size) {
  if (!driver || !record || !size || !record->buffer) return ICA_MISSING_POINTER;
  *size = kInfoRecordSize;
  if (record->byteCount < sizeof(IcaDriverInfo)) {
    record->byteCount = sizeof(IcaDriverInfo);
    return ICA_BUFFER_TOO_SMALL;
  }
  IcaDriverInfo info{};
  info.byteCount = sizeof info;
  info.moduleClass = ICA_MODULE_CLASS_VIRTUAL_DRIVER;
  info.versionLow = kVersion;
  info.versionHigh = kVersion;
  std::strncpy(info.hostModuleName, kHostModuleName, sizeof info.hostModuleName - 1);
  info.channelMask = driver->channelMask;
  info.maximumWriteSize = GetMaximumWriteSize();
  std::memcpy(record->buffer, &info, sizeof info);
  record->byteCount = sizeof info;
  return ICA_OK;
}

int CCitrixClient::DriverPoll() {
  if (!IsOpen() || !AwaitOutgoing(0)) return ICA_NOTHING_TO_SEND;
  return SendOutgoingHead(ICA_NOTHING_TO_SEND, [this](const CBufferNode& node) {
    // Pieces are never longer than the maximum write size, a u16.
    const auto length = static_cast<uint16_t>(node.bytes.size());
    if (reserve_(wd_, static_cast<uint16_t>(length + ICA_VD_HEADER_SIZE)) != ICA_OK) return ICA_TRY_AGAIN_LATER;
    int answer = appendHeader_(wd_, channel_, length);
    if (answer == ICA_OK) answer = append_(wd_, node.bytes.data(), length);
    if (answer == ICA_OK) answer = write_(wd_);
    return answer;
  });
}

int CCitrixClient::DriverQueryInformation(const IcaVirtualDriver* driver, IcaQueryRecord* record, uint16_t* size) {
  if (!driver || !record || !size) return ICA_MISSING_POINTER;
  if (record->infoClass != ICA_VD_LAST_ERROR) {
    *size = kOtherQuerySize;
    return ICA_OK;
  }
  if (!record->buffer || record->length < sizeof(IcaLastError)) return ICA_BUFFER_TOO_SMALL;
  IcaLastError error{};
  const int answer = DriverGetLastError(*driver, error);
  std::memcpy(record->buffer, &error, sizeof error);
  record->returned = sizeof error;
  *size = sizeof error;
  return answer;
}

int CCitrixClient::DriverGetLastError(const IcaVirtualDriver& driver, IcaLastError& error) {
  error.code = driver.lastError;
  error.message[0] = '\0';
  return ICA_OK;
}

// Runs on the engine's thread.
void CCitrixClient::DataArrival(uint16_t channel, std::span<const uint8_t> bytes) {
  if (channel != channel_) return;
  try {
    if (Unpacker().Add(bytes)) PutIncoming(Unpacker().Take());
  } catch (const std::bad_alloc&) {
    // The message cannot be held; the conversation that waits for it fails.
    Unpacker().Reset();
  }
}

DWORD WINAPI CCitrixClient::RequestProc(LPVOID self) {
  return static_cast<DWORD>(static_cast<CCitrixClient*>(self)->RunRequests());
}

// Runs on the request thread.
long CCitrixClient::RunRequests() {
  LkPrepareThreads();
  CSDKCitrixSocket endpoint;
  SDKCitrixLocalInstance local;
  for (;;) {
    try {
      endpoint.ServerHandshake();
      CSocketPacketConnection connection;
      endpoint.ReceiveTyped(connection);
      const long code = local.IsOpen() ? 0 : local.Open();
      CSocketPacketResponse response(static_cast<int32_t>(code));
      endpoint.SendTyped(&response, SocketPacketType::Reply, SDK_PACKET_PLAIN);
      if (code != 0) {
        local.Close();
        continue;
      }
      const long served = local.Serve();
      if (served != 0) SDKThrow(SDKCitrixLocalInstance::PlainCode(served));
    } catch (const SDKErrorC& e) {
      return e.code;
    } catch (const std::bad_alloc&) {
      return SDK_ERR_OUT_OF_MEMORY;
    } catch (...) {
      // Anything else ends only this conversation.
    }
  }
}
