#include "transport/stiworkerthread.h"

#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#include "include/sdk.h"
#include "winui/winui.h"

namespace {

// How long the thread waits for a call before it looks at its messages. On
// the real clock: it paces the pump and ends no operation, and a virtual
// clock that moves by itself would only spin it.
constexpr std::chrono::milliseconds kPumpStep{500};

// What a call raised, as an error code; 0 when it ended well.
long RunCaught(const std::function<void()>& call) {
  try {
    call();
  } catch (const SDKErrorC& error) {
    return error.code != 0 ? error.code : SDK_ERR_OUT_OF_ORDER;
  } catch (const std::bad_alloc&) {
    return SDK_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return SDK_ERR_OUT_OF_ORDER;
  }
  return 0;
}

// Takes, translates and dispatches every message in the calling thread's
// queue. Runs on the worker thread.
void PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace

StiWorkerThread::StiWorkerThread() {
  try {
    thread_ = std::thread([this] { Serve(); });
  } catch (const std::system_error&) {
    SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  }
  id_ = thread_.get_id();
}

StiWorkerThread::~StiWorkerThread() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    quit_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void StiWorkerThread::Run(const std::function<void()>& call) {
  if (IsCurrent()) {
    call();
    return;
  }
  long error = 0;
  {
    std::unique_lock<std::mutex> lock(lock_);
    changed_.wait(lock, [this] { return !busy_; });
    busy_ = true;
    pending_ = &call;
    answered_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return answered_; });
    error = error_;
    busy_ = false;
    // The next caller may hand its call over.
    changed_.notify_all();
  }
  if (error != 0) SDKThrow(error);
}

void StiWorkerThread::Serve() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    changed_.wait_for(lock, kPumpStep, [this] { return pending_ != nullptr || quit_; });
    lock.unlock();
    PumpMessages();
    lock.lock();
    if (!pending_) {
      if (quit_) return;
      continue;
    }
    const std::function<void()>* call = std::exchange(pending_, nullptr);
    lock.unlock();
    const long error = RunCaught(*call);
    lock.lock();
    error_ = error;
    answered_ = true;
    changed_.notify_all();
  }
}
