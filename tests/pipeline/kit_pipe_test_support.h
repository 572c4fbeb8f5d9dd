// Kit image-pipe filter tests: windows of known pixels (raw, or JPEG made
// with libjpeg), runs of filters in the driver's group, what reached the
// tail queue read back as lines and bytes, and a lock that records who held
// it when.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filter_test_support.h"
#include "include/filter.h"
#include "sim/jpeg_writer.h"
#include "win32/sync.h"

namespace zeftest::kitpipe {

using filtertest::Lines;
using filtertest::operator+;
using Bytes = std::vector<uint8_t>;

// A window's image: 8-bit samples, rows of width x samples bytes.
struct Picture {
  long width;
  long length;
  long samples;
  Bytes pixels;
};

// A smooth picture, as JPEG keeps it well: each sample a gentle slope of
// its own, none the same along both sides (for a width up to 64 and a
// length up to 64).
inline Picture Slopes(long width, long length, long samples) {
  Picture picture{width, length, samples, {}};
  for (long y = 0; y < length; ++y) {
    for (long x = 0; x < width; ++x) {
      const long slopes[3] = {40 + 2 * x + y / 2, 60 + 2 * y, 200 - x};
      for (long s = 0; s < samples; ++s) picture.pixels.push_back(static_cast<uint8_t>(slopes[s]));
    }
  }
  return picture;
}

inline Bytes Jpeg(const Picture& picture) {
  krvsim::JpegWriter writer(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.length),
                            static_cast<uint32_t>(picture.samples), 95);
  writer.WriteRows(picture.pixels.data(), static_cast<uint32_t>(picture.length));
  return writer.Finish();
}

// The picture turned clockwise by quarter turns.
inline Picture Turned(const Picture& in, int quarterTurns) {
  Picture out = in;
  for (int turn = 0; turn < quarterTurns; ++turn) {
    Picture next{out.length, out.width, out.samples, Bytes(out.pixels.size())};
    for (long y = 0; y < next.length; ++y) {
      for (long x = 0; x < next.width; ++x) {
        // The new row y is the old column y, read from the bottom up.
        const long from = ((out.length - 1 - x) * out.width + y) * out.samples;
        std::memcpy(&next.pixels[(y * next.width + x) * next.samples], &out.pixels[from], out.samples);
      }
    }
    out = next;
  }
  return out;
}

inline int LargestDifference(const Bytes& a, const Bytes& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// The lines of a window's attributes as the scan sends them.
inline Lines AttributeLines(const Picture& picture, long compression, long photometric) {
  Lines lines{"tag 277=" + std::to_string(picture.samples), "tag 258=8", "tag 259=" + std::to_string(compression),
              "tag 262=" + std::to_string(photometric)};
  if (picture.samples == 3) lines.push_back("tag 284=1");
  return lines + Lines{"tag 256=" + std::to_string(picture.width), "tag 257=" + std::to_string(picture.length),
                       "rat 282=300/1", "rat 283=300/1"};
}

// What a run puts into the group's input: messages from lines, and data.
class Input {
 public:
  Input& Add(const Lines& lines) {
    for (const std::string& line : lines) messages_.push_back(filtertest::Make(line));
    return *this;
  }
  // The bytes in data messages of at most `piece` bytes each.
  Input& Data(const Bytes& bytes, size_t piece = 1000) {
    for (size_t done = 0; done < bytes.size(); done += piece) {
      auto data = std::make_unique<SDKMsgDataC<65536>>();
      const size_t n = std::min(piece, bytes.size() - done);
      std::memcpy(data->GetData(), bytes.data() + done, n);
      data->SetByteCount(static_cast<uint32_t>(n));
      messages_.push_back(std::move(data));
    }
    return *this;
  }
  void PutInto(SDKQueueC& queue) {
    for (SDKMsgPtr& msg : messages_) queue.Put(msg.release());
    messages_.clear();
  }

 private:
  std::vector<SDKMsgPtr> messages_;
};

// What reached the tail queue: each message as a line, a data message as
// "data <byte count>", and the bytes of all data messages.
struct Output {
  Lines lines;
  Bytes data;

  // The value of the last TagLong of `tag`, or -1 when none came.
  long LastLong(long tag) const {
    long value = -1;
    const std::string prefix = "tag " + std::to_string(tag) + "=";
    for (const std::string& line : lines) {
      if (line.rfind(prefix, 0) == 0) value = std::stol(line.substr(prefix.size()));
    }
    return value;
  }
};

inline Output TakeOutput(SDKQueueC& queue) {
  Output out;
  while (!queue.IsEmpty()) {
    SDKMsgPtr msg(queue.Get(0, nullptr, 16));
    if (const SDKMsgDataBaseC* data = SDKAsData(msg.get())) {
      out.lines.push_back("data " + std::to_string(data->GetByteCount()));
      out.data.insert(out.data.end(), data->GetData(), data->GetData() + data->GetByteCount());
    } else {
      out.lines.push_back(filtertest::Describe(*msg));
    }
  }
  return out;
}

// Starts the group, puts the input, joins and reads what came out.
inline Output RunGroup(filtertest::GroupRun& run, Input& input) {
  run.group.StartThread();
  input.PutInto(run.input);
  EXPECT_EQ(run.group.WaitThread(), 0);
  return TakeOutput(*run.group.TailQueue());
}

// The driver's lock, recording in order which thread took it ("lock") and
// gave it back ("unlock"); a test can wait until some thread asks for it.
// A waiter wakes on an event of the stand-in at every call.
class RecordingLock : public CLockManager {
 public:
  struct Event {
    std::string what;
    std::thread::id thread;
  };

  void Lock() override {
    {
      std::lock_guard<std::mutex> guard(*mutex_);
      ++asked_;
    }
    SetEvent(changed_.Get());
    CLockManager::Lock();
    Record("lock");
  }
  void Unlock() override {
    Record("unlock");
    CLockManager::Unlock();
  }

  // Each true once `count` Lock calls have been made, or the lock has been
  // taken and given back `count` times; false if that takes longer than a
  // run of a few windows ever does.
  bool AwaitAsked(int count) {
    return Await([&] { return asked_ >= count; });
  }
  bool AwaitHolds(size_t count) {
    return Await([&] { return events_.size() >= 2 * count; });
  }
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> guard(*mutex_);
    return events_;
  }
  // "lock" and "unlock" alternate from the first event on, each unlock on
  // the thread of the lock before it, and the last one gives the lock back.
  ::testing::AssertionResult TakenInTurns() const {
    const std::vector<Event> events = Events();
    for (size_t i = 0; i < events.size(); ++i) {
      const bool locking = i % 2 == 0;
      if (events[i].what != (locking ? "lock" : "unlock")) {
        return ::testing::AssertionFailure() << "event " << i << " is " << events[i].what;
      }
      if (!locking && events[i].thread != events[i - 1].thread) {
        return ::testing::AssertionFailure() << "event " << i << " gives back a lock another thread took";
      }
    }
    if (events.size() % 2) return ::testing::AssertionFailure() << "the lock is still held";
    return ::testing::AssertionSuccess();
  }
  size_t Holds() const { return Events().size() / 2; }

 private:
  void Record(const char* what) {
    {
      std::lock_guard<std::mutex> guard(*mutex_);
      events_.push_back({what, std::this_thread::get_id()});
    }
    SetEvent(changed_.Get());
  }
  template <class Done>
  bool Await(Done done) {
    for (;;) {
      {
        std::lock_guard<std::mutex> guard(*mutex_);
        if (done()) return true;
      }
      if (WaitForSingleObject(changed_.Get(), 30000) != WAIT_OBJECT_0) return false;
    }
  }

  // On the heap: on the stack, a later test's lock of another kind at the
  // same address would look like this one to the race checker.
  std::unique_ptr<std::mutex> mutex_ = std::make_unique<std::mutex>();
  SDKHandleC changed_{CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  int asked_ = 0;
  std::vector<Event> events_;
};

}  // namespace zeftest::kitpipe
