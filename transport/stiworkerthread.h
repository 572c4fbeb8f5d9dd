// One thread that runs calls for callers on any thread, one call at a time:
// under WOW64 the Still Image service is called from this one thread only.
//
// A caller hands its call over and waits for it to end; the next caller
// waits until the thread is free. A call made on the thread itself (a call
// that a running call makes) runs at once instead of waiting on itself.
//
// The thread keeps its window messages flowing: it waits for calls in
// steps of half a second and, after every step, whether a call came or
// not, takes, translates and dispatches every message in its queue.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StiWorkerThread {
 public:
  // Starts the thread; SDK_ERR_OUT_OF_MEMORY when the system has none to give.
  StiWorkerThread();
  // Ends the thread once it is free.
  ~StiWorkerThread();
  StiWorkerThread(const StiWorkerThread&) = delete;
  StiWorkerThread& operator=(const StiWorkerThread&) = delete;

  // Runs `call` on the thread and returns when it has ended. The error code
  // that `call` raises is raised again here (a failed allocation as
  // SDK_ERR_OUT_OF_MEMORY, any other exception as SDK_ERR_OUT_OF_ORDER).
  void Run(const std::function<void()>& call);
  bool IsCurrent() const { return std::this_thread::get_id() == id_; }

 private:
  // The thread's loop: runs each call handed over until it is told to end,
  // pumping its messages in between. Runs on the worker thread.
  void Serve();

  std::mutex lock_;  // guards the fields below: callers and the thread meet here
  std::condition_variable changed_;
  bool busy_ = false;  // a caller's call is handed over or running
  const std::function<void()>* pending_ = nullptr;
  bool answered_ = false;
  long error_ = 0;
  bool quit_ = false;
  std::thread thread_;
  std::thread::id id_;
};
