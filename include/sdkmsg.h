// Pipeline messages: everything a scan produces travels from the scan thread
// through the queues, fix-up stages and filters to the host thread as one of
// these heap objects.
//
// A message has one owner at a time. Whoever takes it out of a queue passes
// it on or deletes it (the destructor is virtual). A queue chains the
// messages it holds through the link word of each, so a message is in one
// queue at a time. Handing a message over through a queue is the only
// synchronisation it needs; the reference count of a shared data buffer is
// the one field several threads touch.
//
// Allocation follows the kit's rule: a failed allocation yields null
// (SDKNew, Clone), never an exception.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "include/sdk.h"
#include "win32/types.h"

class SDKQueueC;

// Message types, numbered as they travel.
enum SDKMsgType : long {
  SDK_MSG_WINDOW_START = 0,
  SDK_MSG_WINDOW_DONE = 1,
  SDK_MSG_TAG_LONG = 2,
  SDK_MSG_DATA = 3,
  SDK_MSG_ERROR = 4,
  SDK_MSG_SCAN_DONE = 5,
  SDK_MSG_TAG_ASCII = 6,
  SDK_MSG_TAG_RAT = 7,
  SDK_MSG_BARDATAREADY = 8,
  SDK_MSG_NEXTPAGE = 9,
  SDK_MSG_ENDORSER_DATA_START = 10,
  SDK_MSG_ENDORSER_DATA_READY = 11,
};
constexpr long SDK_MSG_TYPE_COUNT = 12;

// The error of a paper-out, whose message records when it was seen.

// The enumerator of a type as the kit lists it ("SDK_MSG_DATA,         // 3"),
// or null for a number that is no type.
const char* SDKMsgTypeText(long type);

// Makes a T the kit's way: null when memory runs out, also when it runs out
// inside T's constructor (whatever was allocated is freed).
template <class T, class... Args>
T* SDKNew(Args&&... args) {
  try {
    return new (std::nothrow) T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

class SDKMsgC {
 public:
  SDKMsgC() = default;
  virtual ~SDKMsgC() = default;
  SDKMsgC& operator=(const SDKMsgC&) = delete;

  virtual long GetType() const = 0;
  // A new heap copy, or null when memory runs out.
  virtual SDKMsgC* Clone() const = 0;

 protected:
  // A copy is in no queue.
  SDKMsgC(const SDKMsgC&) : link_(nullptr) {}

 private:
  friend class SDKQueueC;
  SDKMsgC* link_ = nullptr;  // the next message of the queue that holds this one
};

// The message types that carry no fields.
template <long Type>
class SDKMsgSignalC final : public SDKMsgC {
 public:
  long GetType() const override { return Type; }
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgSignalC>(); }
};
using SDKMsgWindowDoneC = SDKMsgSignalC<SDK_MSG_WINDOW_DONE>;
using SDKMsgScanDoneC = SDKMsgSignalC<SDK_MSG_SCAN_DONE>;
using SDKMsgBardataReadyC = SDKMsgSignalC<SDK_MSG_BARDATAREADY>;
using SDKMsgNextPageC = SDKMsgSignalC<SDK_MSG_NEXTPAGE>;
using SDKMsgEndorserDataStartC = SDKMsgSignalC<SDK_MSG_ENDORSER_DATA_START>;
using SDKMsgEndorserDataReadyC = SDKMsgSignalC<SDK_MSG_ENDORSER_DATA_READY>;

class SDKMsgWindowStartC final : public SDKMsgC {
 public:
  explicit SDKMsgWindowStartC(uint32_t windowNumber) : window(windowNumber) {}
  long GetType() const override { return SDK_MSG_WINDOW_START; }
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgWindowStartC>(window); }

  uint32_t window;
};

// An error of the scan run, raised again by the thread that reads it. The
// tick count says when a paper-out (-4401) was seen; other codes leave it 0.
class SDKMsgErrorC final : public SDKMsgC {
 public:
  explicit SDKMsgErrorC(long errorCode, bool errorFlag = false);
  long GetType() const override { return SDK_MSG_ERROR; }
  // A copy of a paper-out takes the tick count of its own making.
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgErrorC>(code, flag); }

  long code;
  uint32_t tick = 0;
  bool flag;
};

// The three messages that carry a tag value.
class SDKMsgTagC : public SDKMsgC {
 public:
  explicit SDKMsgTagC(uint16_t tagNumber) : tag(tagNumber) {}

  uint16_t tag;

 protected:
  SDKMsgTagC(const SDKMsgTagC&) = default;
};

class SDKMsgTagLongC final : public SDKMsgTagC {
 public:
  SDKMsgTagLongC(uint16_t tagNumber, long tagValue) : SDKMsgTagC(tagNumber), value(tagValue) {}
  long GetType() const override { return SDK_MSG_TAG_LONG; }
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgTagLongC>(*this); }

  long value;
};

class SDKMsgTagRatC final : public SDKMsgTagC {
 public:
  SDKMsgTagRatC(uint16_t tagNumber, long num, long den) : SDKMsgTagC(tagNumber), numerator(num), denominator(den) {}
  long GetType() const override { return SDK_MSG_TAG_RAT; }
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgTagRatC>(*this); }

  long numerator;
  long denominator;
};

// Keeps its own copy of the text; null is taken as "".
class SDKMsgTagAsciiC final : public SDKMsgTagC {
 public:
  SDKMsgTagAsciiC(uint16_t tagNumber, const char* text);
  long GetType() const override { return SDK_MSG_TAG_ASCII; }
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgTagAsciiC>(tag, text_.get()); }

  const char* GetText() const { return text_.get(); }

 private:
  std::unique_ptr<char[]> text_;
};

// A block of bytes that several data messages share; it lives until the last
// of them releases it. The count changes only by interlocked operations, so
// copies may be released on different threads.
class SDKRefBufferC {
 public:
  // `size` bytes in the buffer's own block, count 1; null when memory runs out.
  static SDKRefBufferC* Create(uint32_t size);
  // Takes over `block` of `size` bytes, which the last release frees; count 1.
  // Null when memory runs out (the block is freed then).
  static SDKRefBufferC* Adopt(std::unique_ptr<uint8_t[]> block, uint32_t size);

  void AddRef();
  // Drops one reference; the last one frees the bytes and the buffer.
  void Release();

  uint8_t* Data();
  uint32_t GetSize() const { return size_; }
  long GetRefCount() const;

 private:
  SDKRefBufferC(uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  ~SDKRefBufferC() = default;

  mutable LONG volatile count_ = 1;  // interlocked: copies of one message may live on several threads
  uint8_t* data_;                    // null: the bytes follow the buffer in its block
  uint32_t size_;
};

// A data message of any inline capacity. The bytes are the message's own
// inline bytes, or a stretch of a shared buffer when one is attached. The
// plane code says which plane or side a line belongs to (0: a whole line of
// the front side); it is 0 when built and travels with every copy.
class SDKMsgDataBaseC : public SDKMsgC {
 public:
  ~SDKMsgDataBaseC() override;
  long GetType() const final { return SDK_MSG_DATA; }

  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetByteCount() const { return byteCount_; }
  // -4501 beyond the room of the data: the inline capacity, or what the shared
  // buffer holds past the offset.
  void SetByteCount(uint32_t count);
  int32_t GetPlaneCode() const { return planeCode_; }
  void SetPlaneCode(int32_t code) { planeCode_ = code; }

  // The first data byte.
  uint8_t* GetData();
  const uint8_t* GetData() const { return const_cast<SDKMsgDataBaseC*>(this)->GetData(); }

  // Makes `count` bytes of `buffer` from `offset` on the data; the message
  // holds a reference of its own. -4501 when they pass the buffer's end.
  void AttachShared(SDKRefBufferC& buffer, uint32_t offset, uint32_t count);
  const SDKRefBufferC* GetShared() const { return shared_; }
  uint32_t GetOffset() const { return offset_; }

 protected:
  explicit SDKMsgDataBaseC(uint32_t capacity) : capacity_(capacity), byteCount_(capacity) {}
  // Copies every field; a copy shares the buffer and holds a reference of its own.
  SDKMsgDataBaseC(const SDKMsgDataBaseC& other);

  virtual uint8_t* InlineBytes() = 0;

 private:
  uint32_t capacity_;
  uint32_t byteCount_;
  int32_t planeCode_ = 0;  // the reserved word of the message
  SDKRefBufferC* shared_ = nullptr;
  uint32_t offset_ = 0;
};

// A data message with room for N bytes inline: one allocation holds the
// message and its bytes. A copy copies all N + 1 inline bytes, whatever the
// byte count says.
template <uint32_t N>
class SDKMsgDataC final : public SDKMsgDataBaseC {
 public:
  SDKMsgDataC() : SDKMsgDataBaseC(N) {}
  SDKMsgC* Clone() const override { return SDKNew<SDKMsgDataC>(*this); }

 private:
  uint8_t* InlineBytes() override { return bytes_; }

  uint8_t bytes_[N + 1];
};

// The data view of a message, or null when it carries no data.
inline SDKMsgDataBaseC* SDKAsData(SDKMsgC* msg) { return dynamic_cast<SDKMsgDataBaseC*>(msg); }
inline const SDKMsgDataBaseC* SDKAsData(const SDKMsgC* msg) { return dynamic_cast<const SDKMsgDataBaseC*>(msg); }

// A message owned by whoever holds the pointer.
using SDKMsgPtr = std::unique_ptr<SDKMsgC>;
// The code of an Error message, 0 for any other.
long SDKErrorCode(const SDKMsgC& msg);
// Whether a message ends a scan run: ScanDone, or an Error other than a side
// that ended early.
bool SDKEndsRun(const SDKMsgC& msg);
