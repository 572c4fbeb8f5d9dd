// Message queues: the locked first-in first-out lists through which pipeline
// messages pass from one thread to the next.
//
//   SDKQueueC         Put never blocks; Get waits for a message, polling the
//                     reader's abort callback every 100 ms.
//   SDKMaxByteQueueC  adds a byte budget over the data messages it holds: a
//                     Put that leaves the queue over budget waits until the
//                     reader has taken enough, at most the write time-out.
//   SDKScanQueueC     adds a window gate: the writer runs at most the set
//                     number of windows ahead of the reader, which releases
//                     each window whose end it has taken.
//
// Each queue has one writer thread and one reader thread at a time. Every
// wait also ends when the queue is stopped (Stop): such a wait raises
// SDK_ERR_CANCELLED; the messages held stay queued and Get still hands them
// out. No lock is held across a wait. Every failure is a thrown SDKErrorC.
#pragma once

#include <cstdint>

#include "include/sdk.h"
#include "include/sdkmsg.h"
#include "win32/sync.h"
#include "win32/types.h"


// The reader's abort callback: a negative result ends the wait with that code.
typedef long (*SDKAbortProc)();

// A critical section of the stand-in, held for one scope by SDKLockC.
class SDKCriticalSectionC {
 public:
  SDKCriticalSectionC() { InitializeCriticalSection(&section_); }
  ~SDKCriticalSectionC() { DeleteCriticalSection(&section_); }
  SDKCriticalSectionC(const SDKCriticalSectionC&) = delete;
  SDKCriticalSectionC& operator=(const SDKCriticalSectionC&) = delete;

 private:
  friend class SDKLockC;
  CRITICAL_SECTION section_;
};

class SDKLockC {
 public:
  explicit SDKLockC(SDKCriticalSectionC& lock) : lock_(lock) { EnterCriticalSection(&lock_.section_); }
  ~SDKLockC() { LeaveCriticalSection(&lock_.section_); }
  SDKLockC(const SDKLockC&) = delete;
  SDKLockC& operator=(const SDKLockC&) = delete;

 private:
  SDKCriticalSectionC& lock_;
};

// A handle of the stand-in that one object owns: -4500 when the call that
// made it failed (the stand-in had none left to give); closed with its owner.
class SDKHandleC {
 public:
  explicit SDKHandleC(HANDLE handle);
  ~SDKHandleC();
  SDKHandleC(const SDKHandleC&) = delete;
  SDKHandleC& operator=(const SDKHandleC&) = delete;
  // Closes the handle held and keeps `other`'s.
  SDKHandleC& operator=(SDKHandleC&& other) noexcept;

  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

class SDKQueueC {
 public:
  // -4500 when the stand-in has no event left to give.
  SDKQueueC();
  // Deletes the messages still queued: they belong to the queue.
  virtual ~SDKQueueC();
  SDKQueueC(const SDKQueueC&) = delete;
  SDKQueueC& operator=(const SDKQueueC&) = delete;

  // Reader thread: the next message; waits on the not-empty event in steps
  // of 100 ms, calling `abort` (when given) before each look. timeoutMs > 0:
  // null once that many ms have passed; 0 or less waits for ever. Throws the
  // callback's negative result, or SDK_ERR_CANCELLED when stopped while empty.
  // The third argument is not used.
  virtual SDKMsgC* Get(long timeoutMs, SDKAbortProc abort, long unused);
  // Writer thread: appends `msg`, which the queue owns from here on; never
  // blocks. A null message (its allocation failed) raises -4500.
  virtual void Put(SDKMsgC* msg);
  // Either thread: nothing is queued.
  virtual bool IsEmpty() const;

  // Any thread (the scan engine): ends every wait of this queue, now and until
  // ClearStop, with SDK_ERR_CANCELLED.
  void Stop();
  bool IsStopped() const;
  void ClearStop();

  // The calling thread waits for `object` or this queue's stop: true when
  // `object` was signalled (it wins when both are), false after timeoutMs;
  // SDK_ERR_CANCELLED when stopped.
  bool WaitOrStop(HANDLE object, DWORD timeoutMs) const;

 private:
  SDKMsgC* TakeHead();

  mutable SDKCriticalSectionC lock_;  // guards head_ and tail_ between writer and reader
  SDKHandleC notEmpty_;               // manual reset: set by a Put into an empty list, reset by the reader
  SDKHandleC stopped_;                // manual reset: set while the queue is stopped
  SDKMsgC* head_ = nullptr;
  SDKMsgC* tail_ = nullptr;
};

// The byte count of the data queued in a queue, against a maximum
// (0xFFFFFFFF: no limit). The total saturates instead of wrapping and stops
// at 0 rather than going below.
class SDKByteBudgetC {
 public:
  // -4500 when the stand-in has no event left to give.
  SDKByteBudgetC();
  SDKByteBudgetC(const SDKByteBudgetC&) = delete;
  SDKByteBudgetC& operator=(const SDKByteBudgetC&) = delete;

  // Either thread; a total brought within the new maximum wakes the writer.
  void SetMax(uint32_t maximum);
  // Writer thread: counts bytes in.
  void Add(uint32_t bytes);
  // Writer thread: returns once the total is at most the maximum; waits on
  // the below-budget event, or `queue`'s stop, up to timeoutMs (INFINITE: no
  // limit). SDK_ERR_QUEUE_TIMEOUT after the time-out, SDK_ERR_CANCELLED when
  // stopped.
  void AwaitWithin(const SDKQueueC& queue, DWORD timeoutMs);
  // Reader thread: counts bytes out; the step from over to within the
  // maximum wakes the writer.
  void Remove(uint32_t bytes);

 private:
  bool IsWithin();

  SDKCriticalSectionC lock_;  // guards total_ and max_ between writer and reader
  SDKHandleC belowBudget_;    // auto reset: set on the step from over to within
  uint32_t total_ = 0;
  uint32_t max_ = 0;
};

class SDKMaxByteQueueC : public SDKQueueC {
 public:
  // Reader thread: as SDKQueueC::Get; a data message taken counts its bytes out.
  SDKMsgC* Get(long timeoutMs, SDKAbortProc abort, long unused) override;
  // Writer thread: counts a data message's bytes in and appends it; then,
  // whatever the message, waits while the queue is over budget (see
  // SDKByteBudgetC::AwaitWithin; the message stays queued when that fails).
  void Put(SDKMsgC* msg) override;

  // Host thread, as the pipeline is built: 0 (until set) makes each data
  // message wait until it is taken; a raised budget wakes a waiting writer.
  void SetMaxBytes(uint32_t maximum) { budget_.SetMax(maximum); }
  // How long a writer over budget waits; INFINITE until set.
  void SetWriteTimeout(DWORD timeoutMs) { writeTimeoutMs_ = timeoutMs; }

 private:
  SDKByteBudgetC budget_;
  DWORD writeTimeoutMs_ = INFINITE;  // set before the writer starts
};

class SDKScanQueueC : public SDKMaxByteQueueC {
 public:
  // A gate of one window; -4500 when the stand-in has no semaphore left.
  SDKScanQueueC();

  // Writer thread (the scan thread): a WindowStart counts a pending window
  // before it is appended; a WindowDone, once appended, waits without time
  // limit on the window semaphore, or the stop (SDK_ERR_CANCELLED).
  void Put(SDKMsgC* msg) override;

  // Host thread, while no writer runs: the writer may finish n - 1 windows
  // ahead of the reader's releases. n below 1 raises -4501; -4500 when no
  // semaphore can be made (the gate stays as it was).
  void SetMaxWindows(long n);
  // Either thread: windows whose WindowStart was put and not yet released.
  long GetPendingWindows() const;
  // Host thread, while no writer runs.
  void ResetPendingWindows();
  // Reader thread, once it has taken a window's WindowDone: lets the writer
  // on by one window. A release beyond the gate's maximum is ignored.
  void ReleaseWindow();

 private:
  mutable LONG volatile pending_ = 0;  // interlocked: counted up by the writer, down by the reader
  SDKHandleC windows_;                 // the window semaphore
};
