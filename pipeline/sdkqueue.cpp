// Message queues: the locked list, the byte budget and the window gate.
#include "include/sdkqueue.h"

#include "include/sdk.h"
#include "win32/clock.h"

namespace {

constexpr DWORD kPollMs = 100;  // how often a waiting reader asks its abort callback
// An elapsed time this large means the tick count stepped back.
constexpr DWORD kTickStepBack = 0x80000000u;

}  // namespace

SDKHandleC::SDKHandleC(HANDLE handle) : handle_(handle) {
  if (!handle_) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
}

SDKHandleC::~SDKHandleC() { CloseHandle(handle_); }

SDKHandleC& SDKHandleC::operator=(SDKHandleC&& other) noexcept {
  CloseHandle(handle_);
  handle_ = other.handle_;
  other.handle_ = nullptr;
  return *this;
}

// ---------------------------------------------------------------------------
// SDKQueueC

SDKQueueC::SDKQueueC()
    : notEmpty_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), stopped_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

SDKQueueC::~SDKQueueC() {
  while (SDKMsgC* msg = TakeHead()) delete msg;
}

SDKMsgC* SDKQueueC::TakeHead() {
  SDKLockC hold(lock_);
  SDKMsgC* msg = head_;
  if (msg) head_ = msg->link_;
  return msg;
}

SDKMsgC* SDKQueueC::Get(long timeoutMs, SDKAbortProc abort, long) {
  DWORD start = GetTickCount();
  for (;;) {
    if (abort) {
      const long result = abort();
      if (result < 0) SDKThrow(result);
    }
    if (SDKMsgC* msg = TakeHead()) return msg;
    if (timeoutMs > 0) {
      const DWORD now = GetTickCount();
      const DWORD elapsed = now - start;  // unsigned: right across the wrap of the tick count
      if (elapsed > static_cast<DWORD>(timeoutMs)) {
        if (elapsed <= kTickStepBack) return nullptr;
        start = now;
        continue;
      }
    }
    // Reset after the wake: the next look at the head finds what was put before.
    if (WaitOrStop(notEmpty_.Get(), kPollMs)) ResetEvent(notEmpty_.Get());
  }
}

void SDKQueueC::Put(SDKMsgC* msg) {
  if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  SDKLockC hold(lock_);
  msg->link_ = nullptr;
  if (!head_) {
    head_ = tail_ = msg;
    SetEvent(notEmpty_.Get());
  } else {
    tail_->link_ = msg;
    tail_ = msg;
  }
}

bool SDKQueueC::IsEmpty() const {
  SDKLockC hold(lock_);
  return head_ == nullptr;
}

void SDKQueueC::Stop() { SetEvent(stopped_.Get()); }

bool SDKQueueC::IsStopped() const { return WaitForSingleObject(stopped_.Get(), 0) == WAIT_OBJECT_0; }

void SDKQueueC::ClearStop() { ResetEvent(stopped_.Get()); }

bool SDKQueueC::WaitOrStop(HANDLE object, DWORD timeoutMs) const {
  const HANDLE objects[2] = {object, stopped_.Get()};
  switch (WaitForMultipleObjects(2, objects, FALSE, timeoutMs)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_OBJECT_0 + 1:
      SDKThrow(SDK_ERR_CANCELLED);
    case WAIT_TIMEOUT:
      return false;
    default:  // a handle that is gone: nothing will ever wake this wait
      SDKThrow(SDK_ERR_OUT_OF_ORDER);
  }
}

// ---------------------------------------------------------------------------
// SDKByteBudgetC

SDKByteBudgetC::SDKByteBudgetC() : belowBudget_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

void SDKByteBudgetC::SetMax(uint32_t maximum) {
  SDKLockC hold(lock_);
  const bool wasOver = total_ > max_;
  max_ = maximum;
  if (wasOver && total_ <= max_) SetEvent(belowBudget_.Get());
}

void SDKByteBudgetC::Add(uint32_t bytes) {
  SDKLockC hold(lock_);
  total_ = bytes > UINT32_MAX - total_ ? UINT32_MAX : total_ + bytes;
}

bool SDKByteBudgetC::IsWithin() {
  SDKLockC hold(lock_);
  return total_ <= max_;
}

void SDKByteBudgetC::AwaitWithin(const SDKQueueC& queue, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  // The event may carry a step that an earlier waiter did not take, so the
  // total is looked at again after every wake.
  while (!IsWithin()) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeoutMs) SDKThrow(SDK_ERR_QUEUE_TIMEOUT);
      left = timeoutMs - elapsed;
    }
    if (!queue.WaitOrStop(belowBudget_.Get(), left)) SDKThrow(SDK_ERR_QUEUE_TIMEOUT);
  }
}

void SDKByteBudgetC::Remove(uint32_t bytes) {
  SDKLockC hold(lock_);
  const bool wasOver = total_ > max_;
  total_ = bytes > total_ ? 0 : total_ - bytes;
  if (wasOver && total_ <= max_) SetEvent(belowBudget_.Get());
}

// ---------------------------------------------------------------------------
// SDKMaxByteQueueC

namespace {

uint32_t BudgetBytes(const SDKMsgC* msg) {
  const SDKMsgDataBaseC* data = SDKAsData(msg);
  return data ? data->GetByteCount() : 0;
}

}  // namespace

SDKMsgC* SDKMaxByteQueueC::Get(long timeoutMs, SDKAbortProc abort, long unused) {
  SDKMsgC* msg = SDKQueueC::Get(timeoutMs, abort, unused);
  budget_.Remove(BudgetBytes(msg));
  return msg;
}

void SDKMaxByteQueueC::Put(SDKMsgC* msg) {
  // Counted before the reader can see it, so that its Remove finds the bytes.
  const uint32_t bytes = BudgetBytes(msg);
  budget_.Add(bytes);
  SDKQueueC::Put(msg);
  budget_.AwaitWithin(*this, writeTimeoutMs_);
}

// ---------------------------------------------------------------------------
// SDKScanQueueC

SDKScanQueueC::SDKScanQueueC() : windows_(CreateSemaphoreA(nullptr, 0, 1, nullptr)) {}

void SDKScanQueueC::Put(SDKMsgC* msg) {
  if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  const long type = msg->GetType();
  if (type == SDK_MSG_WINDOW_START) InterlockedIncrement(&pending_);
  SDKMaxByteQueueC::Put(msg);
  if (type == SDK_MSG_WINDOW_DONE) WaitOrStop(windows_.Get(), INFINITE);
}

void SDKScanQueueC::SetMaxWindows(long n) {
  if (n < 1) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  windows_ = SDKHandleC(CreateSemaphoreA(nullptr, n - 1, n, nullptr));
}

long SDKScanQueueC::GetPendingWindows() const { return InterlockedCompareExchange(&pending_, 0, 0); }

void SDKScanQueueC::ResetPendingWindows() { InterlockedExchange(&pending_, 0); }

void SDKScanQueueC::ReleaseWindow() {
  InterlockedDecrement(&pending_);
  ReleaseSemaphore(windows_.Get(), 1, nullptr);  // past the maximum it fails, which changes nothing
}
