// The host's stand-in for the next module of a chain level: it records
// every message the driver module passes on to it and answers as a test
// scripts it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "include/sdk.h"

namespace zefhost {

// One message as a module sent it: its code word, p1 and a copy of the
// bytes that p2 carries for that message (see CopyOfData).
struct SentMessage {
  long code;
  long p1;
  std::vector<uint8_t> data;

  uint16_t Code() const { return static_cast<uint16_t>(code & 0xFFFF); }
};

// The bytes a message carries through p2: the text of a text setting, the
// {numerator, denominator} of a rational, the value itself of a long or
// length setting, the 16-byte record of a level message; nothing for other
// messages or a null p2.
std::vector<uint8_t> CopyOfData(long code, const void* p2);

class NextModule {
 public:
  // What a scripted message answers; it may also fill what p2 points to.
  using Answer = std::function<long(long code, long p1, void* p2)>;

  NextModule() = default;
  NextModule(const NextModule&) = delete;
  NextModule& operator=(const NextModule&) = delete;

  // The record that names this module to the driver (ZEF_DRV_SETNEXT).
  SDKChainRecord Record();
  // Messages with this code (low 16 bits) answer `result`, or run `answer`;
  // every other message answers 0.
  void AnswerWith(uint16_t code, long result);
  void AnswerWith(uint16_t code, Answer answer);
  const std::vector<SentMessage>& Received() const { return received_; }
  void Clear() { received_.clear(); }

 private:
  static long Route(void* context, long code, long p1, void* p2);
  long Receive(long code, long p1, void* p2);

  std::map<uint16_t, Answer> answers_;
  std::vector<SentMessage> received_;
};

}  // namespace zefhost
