// Recording and scripted answers of the next module.
#include "host/nextmodule.h"

#include <cstring>

namespace zefhost {

namespace {

// A text longer than this is recorded cut; no setting of the interface
// comes near it.
constexpr size_t kMaxRecordedText = 65536;

std::vector<uint8_t> Bytes(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

}  // namespace

std::vector<uint8_t> CopyOfData(long code, const void* p2) {
  switch (code & 0xFFFF) {
    case ZEF_TAG_SET_LONG:
    case ZEF_TAG_SET_LENGTH:
      return Bytes(&p2, sizeof p2);
    case ZEF_TAG_SET_ASCII:
      return p2 ? Bytes(p2, strnlen(static_cast<const char*>(p2), kMaxRecordedText) + 1) : std::vector<uint8_t>();
    case ZEF_TAG_SET_RATIONAL:
      return p2 ? Bytes(p2, 2 * sizeof(long)) : std::vector<uint8_t>();
    case ZEF_DRV_NSTACK:
    case ZEF_DRV_NPAGE:
    case ZEF_DRV_NZONE:
      return p2 ? Bytes(p2, sizeof(SDKChainRecord)) : std::vector<uint8_t>();
    default:
      return {};
  }
}

SDKChainRecord NextModule::Record() { return SDKChainRecord{&NextModule::Route, 0, this, 0}; }

void NextModule::AnswerWith(uint16_t code, long result) {
  answers_[code] = [result](long, long, void*) { return result; };
}

void NextModule::AnswerWith(uint16_t code, Answer answer) { answers_[code] = std::move(answer); }

// Called by the driver module on the thread that sends the message.
long NextModule::Route(void* context, long code, long p1, void* p2) {
  return static_cast<NextModule*>(context)->Receive(code, p1, p2);
}

long NextModule::Receive(long code, long p1, void* p2) {
  received_.push_back(SentMessage{code, p1, CopyOfData(code, p2)});
  const auto answer = answers_.find(static_cast<uint16_t>(code & 0xFFFF));
  return answer == answers_.end() ? 0 : answer->second(code, p1, p2);
}

}  // namespace zefhost
