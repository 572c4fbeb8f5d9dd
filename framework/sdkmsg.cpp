// Pipeline messages: the type texts, the error and text messages, shared
// data buffers and the data messages' fields.
#include "include/sdkmsg.h"

#include <cstring>

#include "include/sdk.h"
#include "win32/clock.h"
#include "win32/sync.h"

// Carries status, errors, texts and image bytes between pipeline stages as typed messages. A data
// message holds its bytes inline or points into a reference-counted buffer, at an offset and with
// a byte count that are checked against the buffer's size. Copying such a message adds a reference
// and destroying it drops one, so the buffer lives until its last holder lets go. A reader of the
// messages can ask for the error code and whether the run ends with this message.
const char* SDKMsgTypeText(long type) {
  // The index is the message type, so the order must follow the type values. The whole literal is
  // the answer, with its comma and number.
  static const char* const kTexts[SDK_MSG_TYPE_COUNT] = {
      "SDK_MSG_WINDOW_START, // 0",
      "SDK_MSG_WINDOW_DONE,  // 1",
      "SDK_MSG_TAG_LONG,     // 2",
      "SDK_MSG_DATA,         // 3",
      "SDK_MSG_ERROR,        // 4",
      "SDK_MSG_SCAN_DONE,    // 5",
      "SDK_MSG_TAG_ASCII,    // 6",
      "SDK_MSG_TAG_RAT,      // 7",
      "SDK_MSG_BARDATAREADY, // 8",
      "SDK_MSG_NEXTPAGE,     // 9",
      "SDK_MSG_ENDORSER_DATA_START, // 10",
      "SDK_MSG_ENDORSER_DATA_READY, // 11",
  };
  if (type < 0 || type >= SDK_MSG_TYPE_COUNT) return nullptr;
  return kTexts[type];
}

SDKMsgErrorC::SDKMsgErrorC(long errorCode, bool errorFlag) : code(errorCode), flag(errorFlag) {
  if (code == SDK_ERR_PAPER_OUT) tick = GetTickCount();
}

SDKMsgTagAsciiC::SDKMsgTagAsciiC(uint16_t tagNumber, const char* text) : SDKMsgTagC(tagNumber) {
  if (!text) text = "";
  const size_t size = std::strlen(text) + 1;
  text_ = std::make_unique<char[]>(size);
  std::memcpy(text_.get(), text, size);
}

SDKRefBufferC* SDKRefBufferC::Create(uint32_t size) {
  // Without this test the sum below could wrap where size_t has 32 bits, giving a block far too
  // small.
  if (size > UINT32_MAX - sizeof(SDKRefBufferC)) return nullptr;
  void* block = ::operator new(sizeof(SDKRefBufferC) + size, std::nothrow);
  if (!block) return nullptr;
  return new (block) SDKRefBufferC(nullptr, size);
}

// Takes the block over in every case: when the header cannot be allocated, the block is freed on
// return and the caller gets null.
SDKRefBufferC* SDKRefBufferC::Adopt(std::unique_ptr<uint8_t[]> block, uint32_t size) {
  void* header = ::operator new(sizeof(SDKRefBufferC), std::nothrow);
  if (!header) return nullptr;
  return new (header) SDKRefBufferC(block.release(), size);
}

void SDKRefBufferC::AddRef() { InterlockedIncrement(&count_); }

void SDKRefBufferC::Release() {
  if (InterlockedDecrement(&count_) != 0) return;
  // Null for a buffer from Create, whose bytes lie in the header's own block, so this frees only
  // an adopted block.
  delete[] data_;
  // The object was built by placement new in raw memory, so its destructor and the freeing are two
  // separate steps.
  this->~SDKRefBufferC();
  ::operator delete(this);
}

uint8_t* SDKRefBufferC::Data() { return data_ ? data_ : reinterpret_cast<uint8_t*>(this + 1); }

// Exchanging 0 for 0 changes nothing but reads the count atomically. Another thread may change it
// right after.
long SDKRefBufferC::GetRefCount() const { return InterlockedCompareExchange(&count_, 0, 0); }

SDKMsgDataBaseC::SDKMsgDataBaseC(const SDKMsgDataBaseC& other)
    : SDKMsgC(other),
      capacity_(other.capacity_),
      byteCount_(other.byteCount_),
      planeCode_(other.planeCode_),
      shared_(other.shared_),
      offset_(other.offset_) {
  if (shared_) shared_->AddRef();
}

SDKMsgDataBaseC::~SDKMsgDataBaseC() {
  if (shared_) shared_->Release();
}

void SDKMsgDataBaseC::SetByteCount(uint32_t count) {
  // With shared bytes the room runs from the offset to the buffer's end: 1000 bytes at offset 300
  // leave 700.
  const uint32_t room = shared_ ? shared_->GetSize() - offset_ : capacity_;
  if (count > room) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  byteCount_ = count;
}

uint8_t* SDKMsgDataBaseC::GetData() { return shared_ ? shared_->Data() + offset_ : InlineBytes(); }

void SDKMsgDataBaseC::AttachShared(SDKRefBufferC& buffer, uint32_t offset, uint32_t count) {
  // The subtraction cannot go below zero after the first test, while offset + count could wrap.
  if (offset > buffer.GetSize() || count > buffer.GetSize() - offset) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Added before the old one is released: if the same buffer is attached again, releasing first
  // could free it.
  buffer.AddRef();
  if (shared_) shared_->Release();
  shared_ = &buffer;
  offset_ = offset;
  byteCount_ = count;
}

long SDKErrorCode(const SDKMsgC& msg) {
  return msg.GetType() == SDK_MSG_ERROR ? static_cast<const SDKMsgErrorC&>(msg).code : 0;
}

bool SDKEndsRun(const SDKMsgC& msg) {
  const long type = msg.GetType();
  return type == SDK_MSG_SCAN_DONE || (type == SDK_MSG_ERROR && SDKErrorCode(msg) != SDK_ERR_SIDE_ENDED);
}
