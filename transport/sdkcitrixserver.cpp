#include "transport/sdkcitrixserver.h"

#include <algorithm>
#include <new>

#include "citrix/ica_driver.h"
#include "include/sdk.h"
#include "include/sdkpacket.h"
#include "transport/sdkchannel.h"

namespace {

// How long the reader waits for a message's length word, or for a piece of
// it, before it looks whether it was stopped.
constexpr DWORD kReadWait = 1000;
constexpr size_t kClientInfoSize = sizeof(IcaDriverInfo);

// The client's maximum write size in its information record; 0 when the
// record is too short to hold it.
uint16_t MaximumWriteSizeOf(const void* record, DWORD size) {
  if (!record || size < kClientInfoSize) return 0;
  return static_cast<const IcaDriverInfo*>(record)->maximumWriteSize;
}

}  // namespace

CCitrixServer::CCitrixServer() = default;

CCitrixServer::~CCitrixServer() { Close(); }

bool CCitrixServer::IsICASession() {
  CCitrixBase probe;
  if (!probe.LoadApi()) return false;
  LPSTR answer = nullptr;
  DWORD size = 0;
  const bool ica = probe.Api().querySession(WF_CURRENT_SERVER, WF_CURRENT_SESSION, WF_INFO_CLIENT_NAME, &answer,
                                            &size) &&
                   answer && size > 0 && answer[0] != '\0';
  if (answer) probe.Api().freeMemory(answer);
  return ica;
}

long CCitrixServer::Open() {
  if (IsOpen()) return 0;
  MakeVirtualChannelName(channelName_);
  if (!LoadApi()) return -1;
  ClearStop();
  const SDKWinFrameApi& api = Api();
  DWORD size = 0;
  if (!api.querySession(WF_CURRENT_SERVER, WF_CURRENT_SESSION, WF_INFO_CLIENT_NAME, &sessionAnswer_, &size) ||
      !sessionAnswer_ || size == 0 || sessionAnswer_[0] == '\0') {
    FreeAnswers();
    return -1;
  }
  channel_ = api.open(WF_CURRENT_SERVER, WF_CURRENT_SESSION, channelName_);
  if (!channel_) {
    FreeAnswers();
    return -1;
  }
  const uint16_t maximum = api.query(channel_, WF_CHANNEL_CLIENT_DATA, &queryAnswer_, &size)
                               ? MaximumWriteSizeOf(queryAnswer_, size)
                               : 0;
  if (maximum == 0) {
    api.close(channel_);
    channel_ = nullptr;
    FreeAnswers();
    return -1;
  }
  SetMaximumWriteSize(maximum);
  ClearQueues();
  SetOpen(true);
  if (!StartThread(&CCitrixServer::ReaderProc, reader_) || !StartThread(&CCitrixServer::WriterProc, writer_)) {
    Close();
    return -1;
  }
  return 0;
}

bool CCitrixServer::StartThread(LPTHREAD_START_ROUTINE body, HANDLE& thread) {
  thread = CreateThread(nullptr, 0, body, this, 0, nullptr);
  if (!thread) return false;
  SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
  return true;
}

void CCitrixServer::Close() {
  CCitrixBase::Stop();
  // Closing the channel ends a read that waits on it, so the threads see
  // the stop at once. Neither waits on anything else that the stop leaves
  // unset, so the joins end.
  if (channel_) Api().close(channel_);
  Join(reader_);
  Join(writer_);
  channel_ = nullptr;
  FreeAnswers();
  SetOpen(false);
}

void CCitrixServer::Join(HANDLE& thread) {
  if (!thread) return;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  thread = nullptr;
}

void CCitrixServer::FreeAnswers() {
  if (queryAnswer_) Api().freeMemory(queryAnswer_);
  if (sessionAnswer_) Api().freeMemory(sessionAnswer_);
  queryAnswer_ = nullptr;
  sessionAnswer_ = nullptr;
}

long CCitrixServer::RawWrite(const std::vector<uint8_t>& bytes) {
  ULONG written = 0;
  const auto length = static_cast<ULONG>(bytes.size());
  const bool done = Api().write(channel_, reinterpret_cast<LPSTR>(const_cast<uint8_t*>(bytes.data())), length,
                                &written);
  return done && written == length ? static_cast<long>(length) : -1;
}

long CCitrixServer::RawRead(std::span<uint8_t> buffer, DWORD timeoutMs) {
  ULONG read = 0;
  const auto length = static_cast<ULONG>(buffer.size());
  if (Api().read(channel_, timeoutMs, reinterpret_cast<LPSTR>(buffer.data()), length, &read))
    return read == length ? 0 : -1;
  return GetLastError() == ERROR_SEM_TIMEOUT ? SDK_ERR_NET_TIMEOUT : -1;
}

bool CCitrixServer::ReadPiece(std::span<uint8_t> piece) {
  for (;;) {
    const long read = RawRead(piece, kReadWait);
    if (read == 0) return true;
    if (read != SDK_ERR_NET_TIMEOUT || IsStopped()) return false;
  }
}

DWORD WINAPI CCitrixServer::ReaderProc(LPVOID self) {
  static_cast<CCitrixServer*>(self)->ReaderBody();
  return 0;
}

DWORD WINAPI CCitrixServer::WriterProc(LPVOID self) {
  static_cast<CCitrixServer*>(self)->WriterBody();
  return 0;
}

// Runs on the reader thread.
void CCitrixServer::ReaderBody() {
  try {
    while (!IsStopped()) {
      uint8_t word[SDK_CITRIX_LENGTH_SIZE];
      const long read = RawRead(word, kReadWait);
      if (read == SDK_ERR_NET_TIMEOUT) continue;
      if (read != 0) break;
      const uint32_t length = SDKCitrixLengthOf(word);
      if (length == 0 || length > SDK_CITRIX_MAX_MESSAGE) continue;
      // The message grows piece by piece: what is held follows what came.
      std::vector<uint8_t> message;
      bool whole = true;
      while (whole && message.size() < length) {
        const size_t have = message.size();
        message.resize(have + std::min<size_t>(GetMaximumWriteSize(), length - have));
        whole = ReadPiece(std::span<uint8_t>(message).subspan(have));
      }
      if (!whole) break;
      PutIncoming(std::move(message));
    }
  } catch (const std::bad_alloc&) {
    // The message is lost; the channel is out of step and ends below.
  }
  // A channel that failed ends the caller's waits as a stop does.
  CCitrixBase::Stop();
}

// Runs on the writer thread.
void CCitrixServer::WriterBody() {
  for (;;) {
    AwaitOutgoing(INFINITE);
    if (IsStopped()) return;
    std::optional<CBufferNode> node = PopOutgoing();
    if (node && RawWrite(node->bytes) < 0) break;
  }
  CCitrixBase::Stop();
}
