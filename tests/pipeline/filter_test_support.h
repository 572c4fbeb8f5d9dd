// Filter tests: messages made from one line of text and read back as text,
// filters whose data handler is the test's, and a run of the filter group
// between an input queue and the tail queue that the host would read.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "include/newfilt.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "message_lines.h"
#include "pipeline_test_support.h"

namespace zeftest::filtertest {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A message of a type that no handler knows.
class UnknownMsg final : public SDKMsgC {
 public:
  long GetType() const override { return 42; }
  SDKMsgC* Clone() const override { return new UnknownMsg; }
};

// One message from a line: "start 1", "done", "tag 256=10", "rat 282=300/1",
// "ascii 305=text", "data abc" (the bytes of the text), "error -4464",
// "scan done", "next page", "bardata", "endorser start", "endorser ready",
// "type 42".
inline SDKMsgPtr Make(const std::string& line) {
  long a = 0, b = 0, c = 0;
  char text[64] = "";
  if (std::sscanf(line.c_str(), "start %ld", &a) == 1) return std::make_unique<SDKMsgWindowStartC>(a);
  if (std::sscanf(line.c_str(), "tag %ld=%ld", &a, &b) == 2) return std::make_unique<SDKMsgTagLongC>(a, b);
  if (std::sscanf(line.c_str(), "rat %ld=%ld/%ld", &a, &b, &c) == 3) return std::make_unique<SDKMsgTagRatC>(a, b, c);
  if (std::sscanf(line.c_str(), "ascii %ld=%63s", &a, text) == 2) return std::make_unique<SDKMsgTagAsciiC>(a, text);
  if (std::sscanf(line.c_str(), "error %ld", &a) == 1) return std::make_unique<SDKMsgErrorC>(a);
  if (line.rfind("data ", 0) == 0) {
    auto data = std::make_unique<SDKMsgDataC<8192>>();
    const std::string bytes = line.substr(5);
    std::memcpy(data->GetData(), bytes.data(), bytes.size());
    data->SetByteCount(static_cast<uint32_t>(bytes.size()));
    return data;
  }
  if (line == "done") return std::make_unique<SDKMsgWindowDoneC>();
  if (line == "scan done") return std::make_unique<SDKMsgScanDoneC>();
  if (line == "next page") return std::make_unique<SDKMsgNextPageC>();
  if (line == "bardata") return std::make_unique<SDKMsgBardataReadyC>();
  if (line == "endorser start") return std::make_unique<SDKMsgEndorserDataStartC>();
  if (line == "endorser ready") return std::make_unique<SDKMsgEndorserDataReadyC>();
  if (line == "type 42") return std::make_unique<UnknownMsg>();
  ADD_FAILURE() << "no message is written \"" << line << "\"";
  return nullptr;
}

// The line of a message, as Make reads it.
inline std::string Describe(const SDKMsgC& msg) {
  return DescribeMessage(msg, [](const SDKMsgDataBaseC& data) {
    return "data " + std::string(reinterpret_cast<const char*>(data.GetData()), data.GetByteCount());
  });
}

inline void PutLines(SDKQueueC& queue, const Lines& lines) {
  for (const std::string& line : lines) queue.Put(Make(line).release());
}

// What a queue holds now, taken out; nothing waits.
inline Lines TakeLines(SDKQueueC& queue) {
  Lines lines;
  while (!queue.IsEmpty()) lines.push_back(Describe(*SDKMsgPtr(queue.Get(0, nullptr, 16))));
  return lines;
}

// A queue between stages that never holds a writer back.
class OpenQueue : public SDKMaxByteQueueC {
 public:
  OpenQueue() { SetMaxBytes(0xFFFFFFFFu); }
};

// A filter with the base handlers, except that each data message goes to
// the test's `onData` when one is set. It shows its queues.
class HookFilter : public CFilter {
 public:
  using DataHook = std::function<long(HookFilter&, std::unique_ptr<SDKMsgDataBaseC>)>;
  explicit HookFilter(DataHook hook = nullptr) : onData_(std::move(hook)) {}

  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) override {
    return onData_ ? onData_(*this, std::move(msg)) : CFilter::OnData(std::move(msg));
  }

  SDKQueueC* Input() const { return input_; }
  SDKQueueC* Output() const { return output_; }

 private:
  DataHook onData_;
};

// The driver's filter group between an input queue and the tail queue.
// Every test joins the group's threads (Finish) before it ends.
struct GroupRun {
  explicit GroupRun(std::vector<std::unique_ptr<CFilter>> filters) {
    for (std::unique_ptr<CFilter>& filter : filters) group.AddFilter(std::move(filter));
    group.SetInputQueue(&input);
  }
  ~GroupRun() { EXPECT_EQ(group.WaitThread(), 0) << "every filter thread has ended"; }

  // Starts the threads, puts the lines into the input, joins the threads
  // and answers what reached the tail queue.
  Lines Run(const Lines& lines) {
    group.StartThread();
    PutLines(input, lines);
    return Finish();
  }
  Lines Finish() {
    EXPECT_EQ(group.WaitThread(), 0);
    return TakeLines(*group.TailQueue());
  }

  OpenQueue input;
  CFilterManager group;
};

template <class... Filters>
std::vector<std::unique_ptr<CFilter>> FilterList(std::unique_ptr<Filters>... filters) {
  std::vector<std::unique_ptr<CFilter>> list;
  (list.push_back(std::move(filters)), ...);
  return list;
}

}  // namespace zeftest::filtertest
