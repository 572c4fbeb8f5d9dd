/*
 * Translates the results of the maker's libraries into driver error codes and does the work the
 * device filters have in common. A page's way runs from OnWindowStart, which rearms the first-data
 * flag, through OnData, which sizes the pages once and appends each block, to OnWindowDone, which
 * lets the derived filter process the page. A failure goes through FilterErrorNotify into the
 * group's error word; OnData and OnWindowDone test that word first, so later blocks pass by
 * uncollected and the page is not processed.
 */
#include "device/devfilter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "device/krv400tokens.h"
#include "include/sdktype.h"
#include "maker/maker_libs.h"

namespace {

struct ResultCode {
  int32_t result;
  long code;
};

// Kotrun answers the same failures from every entry; its processor only
// the first four of them.
constexpr ResultCode kKotrunCodes[] = {
    {maker::kKotrunNoMemory, SDK_ERR_OUT_OF_MEMORY},  {maker::kKotrunBitCount, KRV_ERR_BIT_COUNT},
    {maker::kKotrunDataLack, KRV_ERR_DATA_LACK},      {maker::kKotrunBadParameter, SDK_ERR_NOT_SUPPORTED},
    {maker::kKotrunOverResolution, KRV_ERR_OVER_RESOLUTION}, {maker::kKotrunInternal, KRV_ERR_INTERNAL},
};
// Cuts kKotrunCodes by position, so the processor's four results must stay at the front of that
// table.
constexpr size_t kKotrunProcessCodeCount = 4;

constexpr ResultCode kKoblaCodes[] = {
    {maker::kKoblaNoMemory, SDK_ERR_OUT_OF_MEMORY},
    {maker::kKoblaMemoryUnlock, KRV_ERR_MEMORY_UNLOCK},
    {maker::kKoblaMemoryFree, KRV_ERR_MEMORY_FREE},
    {maker::kKoblaBadParameter, SDK_ERR_NOT_SUPPORTED},
};

// Any failure a table does not name is the scanner's input/output error.
long CodeOf(int32_t result, std::span<const ResultCode> table) {
  if (result == 0) return 0;
  const auto found =
      std::find_if(table.begin(), table.end(), [result](const ResultCode& entry) { return entry.result == result; });
  return found == table.end() ? KRV_ERR_IO : found->code;
}

}  // namespace

long KotrunErrorCode(int32_t result) { return CodeOf(result, kKotrunCodes); }

long KotrunProcessErrorCode(int32_t result) {
  // The over-resolution and internal results lie outside this span and come back as KRV_ERR_IO,
  // while KotrunErrorCode names them.
  return CodeOf(result, std::span(kKotrunCodes).first(kKotrunProcessCodeCount));
}

long KoblaErrorCode(int32_t result) { return CodeOf(result, kKoblaCodes); }

// ---------------------------------------------------------------------------
// KRV400DeviceFilterC

long KRV400DeviceFilterC::WindowAttribute(CFilterAttribute which) const {
  const int32_t value = GetAttribute(which);
  return value == CFILTER_UNSET ? 0 : value;
}

long KRV400DeviceFilterC::WindowResolution() const {
  return SDKRatC(WindowAttribute(CFILTER_X_RESOLUTION_NUMERATOR), WindowAttribute(CFILTER_X_RESOLUTION_DENOMINATOR))
      .ToLong();
}

void KRV400DeviceFilterC::FilterErrorNotify(long code) {
  // The word is set before the message leaves, so a device filter that receives the Error already
  // finds the run halted.
  group_.SetError(code);
  Forward(SDKMsgPtr(SDKNew<SDKMsgErrorC>(code)));
}

// A page of 20,000 bytes leaves as 8,192, 8,192 and 3,616; an empty one sends nothing.
void KRV400DeviceFilterC::PutBufferFromVecToData(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), KRV_FILTER_PIECE_SIZE);
    auto* piece = SDKNew<SDKMsgDataC<KRV_FILTER_PIECE_SIZE>>();
    if (!piece) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    std::memcpy(piece->GetData(), bytes.data(), n);
    piece->SetByteCount(static_cast<uint32_t>(n));
    Forward(SDKMsgPtr(piece));
    bytes = bytes.subspan(n);
  }
}

// ---------------------------------------------------------------------------
// KRV400PageBufferC

uint64_t KRV400PageBytes(long bytesPerLine, long length) {
  // Tested before the casts, which would turn -1 into a huge unsigned size. Values from
  // WindowAttribute fit in 32 bits, so their product stays below 2^62 and cannot wrap.
  if (bytesPerLine < 0 || length < 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<uint64_t>(bytesPerLine) * static_cast<uint64_t>(length);
}

void KRV400PageBufferC::Setup(uint64_t size) {
  if (size > KRV_FILTER_MAX_PAGE_BYTES) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  filled_ = 0;
  try {
    bytes_.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    bytes_ = {};
    SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  }
}

bool KRV400PageBufferC::CopyIn(std::span<const uint8_t> bytes) {
  // filled_ never exceeds the page's size, so the subtraction cannot wrap. With 90 of 100 bytes
  // filled, a block of 10 fits and one of 11 is refused whole.
  if (bytes.size() > bytes_.size() - filled_) return false;
  if (!bytes.empty()) std::memcpy(bytes_.data() + filled_, bytes.data(), bytes.size());
  filled_ += bytes.size();
  return true;
}

void KRV400PageBufferC::Release() {
  bytes_ = {};
  filled_ = 0;
}

// ---------------------------------------------------------------------------
// KRV400PageFilterC

long KRV400PageFilterC::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  firstData_ = true;
  return CFilter::OnWindowStart(std::move(msg));
}

bool KRV400PageFilterC::CopyInVecFromDataMsg(const SDKMsgDataBaseC& msg) {
  if (input_.CopyIn({msg.GetData(), msg.GetByteCount()})) return true;
  FilterErrorNotify(SDK_ERR_NOT_SUPPORTED);
  return false;
}

bool KRV400PageFilterC::SetupPages(long inputBytesPerLine, long outputBytesPerLine, long length) {
  try {
    input_.Setup(KRV400PageBytes(inputBytesPerLine, length));
    output_.Setup(KRV400PageBytes(outputBytesPerLine, length));
  } catch (const SDKErrorC& error) {
    // The input page may already be sized when the output page fails, so both are emptied
    // together.
    input_.Release();
    output_.Release();
    FilterErrorNotify(error.code);
    return false;
  }
  return true;
}

long KRV400PageFilterC::OnWindowDone(SDKMsgPtr msg) {
  DeviceFilterScopeC lock;
  if (!IsHalted() && !firstData_) ProcessPage();
  // Runs for halted and empty windows too, so an override must cope with a page that was never set
  // up.
  EndPage();
  input_.Release();
  output_.Release();
  return ForwardDefault(std::move(msg));
}

long KRV400PageFilterC::OnData(std::unique_ptr<SDKMsgDataBaseC> msg) {
  if (IsHalted()) return ForwardDefault(std::move(msg));
  if (firstData_) {
    // Cleared before SetupVector, so a failed setup is not tried again: the next block finds the
    // run halted and passes on.
    firstData_ = false;
    if (!SetupVector()) return ForwardDefault(std::move(msg));
  }
  CopyInVecFromDataMsg(*msg);
  return CFILTER_GO_ON;
}
