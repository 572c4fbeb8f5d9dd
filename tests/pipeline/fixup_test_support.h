// Scripted streams for the fix-up stages: messages made in one line each,
// a scan queue that takes a whole script without blocking, and what its
// reader gets, as text and as bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "include/sdkfixq.h"
#include "include/sdkmsg.h"
#include "message_lines.h"
#include "pipeline_test_support.h"
#include "win32/clock.h"

namespace zeftest {

using Bytes = std::vector<uint8_t>;

inline SDKMsgC* Start(uint32_t window = 1) { return new SDKMsgWindowStartC(window); }
inline SDKMsgC* Done() { return new SDKMsgWindowDoneC; }
inline SDKMsgC* Tag(uint16_t tag, long value) { return new SDKMsgTagLongC(tag, value); }
inline SDKMsgC* Rat(uint16_t tag, long numerator, long denominator) {
  return new SDKMsgTagRatC(tag, numerator, denominator);
}
inline SDKMsgC* Error(long code) { return new SDKMsgErrorC(code); }
inline SDKMsgC* ScanEnd() { return new SDKMsgScanDoneC; }
inline SDKMsgC* Next() { return new SDKMsgNextPageC; }
inline SDKMsgC* Barcode() { return new SDKMsgBardataReadyC; }

// A data message of the device's size with these bytes and plane code.
inline SDKMsgC* Data(const Bytes& bytes, int32_t plane = 0) {
  auto* msg = new SDKMsgDataC<65536>;
  std::copy(bytes.begin(), bytes.end(), msg->GetData());
  msg->SetByteCount(static_cast<uint32_t>(bytes.size()));
  msg->SetPlaneCode(plane);
  return msg;
}

using Script = std::vector<SDKMsgC*>;
using Lines = std::vector<std::string>;

// Scripts, lines and bytes one after the other.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `bytes` cut into data messages of at most `piece` bytes.
inline Script Pieces(const Bytes& bytes, size_t piece) {
  Script msgs;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    msgs.push_back(Data(Bytes(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + piece))));
  }
  return msgs;
}

// A window described the way a page start describes one: the stages'
// switches first (they go no further), then the image's attributes, with
// colour read 0 as black and gray 0 as white.
inline Script ImageWindow(long samples, long bits, long width, long compression, const Script& switches) {
  return Script{Start()} + switches +
         Script{Tag(277, samples), Tag(258, bits), Tag(259, compression), Tag(262, samples == 3 ? 2 : 0),
                Tag(256, width)};
}

// What the reader gets of ImageWindow's messages before the window's data
// (uncompressed colour also gets the photometric stage's announcement).
inline Lines ImageWindowLines(long samples, long bits, long width, long compression) {
  Lines lines{"start 1",
              "tag 277=" + std::to_string(samples),
              "tag 258=" + std::to_string(bits),
              "tag 259=" + std::to_string(compression),
              "tag 262=" + std::to_string(samples == 3 ? 2 : 0),
              "tag 256=" + std::to_string(width)};
  if (samples == 3 && compression == 1) lines.push_back("tag 262=2");
  return lines;
}

// One line per message, with a data message as "data 01 02" (with "@code"
// for a plane code, up to 32 bytes, else the count).
inline std::string Describe(const SDKMsgC& msg) {
  return DescribeMessage(msg, [](const SDKMsgDataBaseC& data) {
    std::string line = "data";
    if (data.GetPlaneCode() != 0) line.append("@").append(std::to_string(data.GetPlaneCode()));
    if (data.GetByteCount() > 32) return line + " [" + std::to_string(data.GetByteCount()) + " bytes]";
    char text[8];
    for (uint32_t i = 0; i < data.GetByteCount(); ++i) {
      std::snprintf(text, sizeof text, " %02x", data.GetData()[i]);
      line += text;
    }
    return line;
  });
}

// The driver's scan queue with room for every window and byte a script
// puts, read on the test's own thread. Its clock is virtual and moves by
// itself, so a read finds at once that nothing more comes.
class FixupQueue {
 public:
  FixupQueue() {
    queue.SetMaxBytes(0xFFFFFFFFu);
    queue.SetMaxWindows(1000);
  }

  void Put(const Script& msgs) {
    for (SDKMsgC* msg : msgs) queue.Put(msg);
  }

  // Everything the reader gets until nothing more comes.
  std::vector<MsgPtr> ReadMessages() {
    std::vector<MsgPtr> msgs;
    while (SDKMsgC* msg = queue.Get(kReadTimeoutMs, nullptr, 16)) msgs.emplace_back(msg);
    return msgs;
  }

  Lines Read() {
    Lines lines;
    for (const MsgPtr& msg : ReadMessages()) lines.push_back(Describe(*msg));
    return lines;
  }

  SDKFixJPEGQueueC queue;

 private:
  static constexpr long kReadTimeoutMs = 1000;
  zefwin::ScopedVirtualClock clock_{0, true};
};

// The data bytes of the messages, one after the other.
inline Bytes DataBytes(const std::vector<MsgPtr>& msgs) {
  Bytes bytes;
  for (const MsgPtr& msg : msgs) {
    if (const SDKMsgDataBaseC* data = SDKAsData(msg.get())) {
      bytes.insert(bytes.end(), data->GetData(), data->GetData() + data->GetByteCount());
    }
  }
  return bytes;
}

// The byte counts of the data messages.
inline std::vector<uint32_t> DataSizes(const std::vector<MsgPtr>& msgs) {
  std::vector<uint32_t> sizes;
  for (const MsgPtr& msg : msgs) {
    if (const SDKMsgDataBaseC* data = SDKAsData(msg.get())) sizes.push_back(data->GetByteCount());
  }
  return sizes;
}

// The messages that are not data, as text.
inline Lines NonData(const std::vector<MsgPtr>& msgs) {
  Lines lines;
  for (const MsgPtr& msg : msgs) {
    if (msg->GetType() != SDK_MSG_DATA) lines.push_back(Describe(*msg));
  }
  return lines;
}

}  // namespace zeftest
