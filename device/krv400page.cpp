// Page acquisition: the device's side of the scan loop. A scan starts with
// "PARA", "STAT" and "TRDT"; the front window of each page reads the whole
// page (both sides of a duplex page) with "IMG " commands into the page
// buffers; every window then hands out its side in data blocks; "FIN "
// ends the scan and "CAN " cancels it. Everything here runs on the scan
// thread, which holds the device lock, except the paper check, which the
// host thread makes before a stack or page.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "device/krv400.h"
#include "include/sdkmsg.h"
#include "include/sdktiff.h"
#include "win32/clock.h"

namespace {

// Tags the device adds to a window's description: the window and whether
// it is a back side, and the levels of a page the filters turn bitonal.
constexpr uint16_t kTagWindowNumber = SDK_TAG_WINDOW;
constexpr uint16_t kTagBackSide = 1791;
constexpr uint16_t kTagBrightness = 30578;
constexpr uint16_t kTagBrightnessManual = 30579;
constexpr long kJpegCompression = 6;
constexpr long kCompressionNone = 1;

// Where an IMG reply header puts a side's geometry after "#pst".
constexpr size_t kPixelsOffset = 16;
constexpr size_t kPadOffset = 24;
constexpr size_t kLinesOffset = 32;

// The most one side may hold: a scanner that sends more is not believed
// (a 40-inch colour page at 600 dpi is well below it).
constexpr size_t kMaxSideBytes = size_t{1} << 30;

// State words of a STAT reply, first match first.
struct StatWordC {
  std::string_view word;
  long code;
};
constexpr StatWordC kStatWords[] = {
    {"#ERRADF OPN ", KRV_ERR_COVER_OPEN},    {"#ERRADF PJ  ", KRV_ERR_PAPER_JAM},
    {"#ERRADF PE  ", SDK_ERR_PAPER_OUT},     {"#ERRADF DFED", KRV_ERR_DOUBLE_FEED},
    {"#ERRFB  ERR ", KRV_ERR_FLATBED_FATAL},
};

constexpr std::string_view kPaperCheckSource = "#ADF";

bool Has(std::string_view text, std::string_view token) { return text.find(token) != std::string_view::npos; }

}  // namespace

// ---- Commands ----

void KRV400DriverC::CheckStatus() {
  std::string reply;
  Command(KRV_SESSION_SCAN, KRV_CMD_STAT, reply);
  for (const StatWordC& state : kStatWords) {
    if (Has(reply, state.word)) SDKThrow(state.code);
  }
}

void KRV400DriverC::SendTransferRequest() {
  std::string reply;
  Command(KRV_SESSION_SCAN, KRV_CMD_TRDT, reply);
}

void KRV400DriverC::CancelScan() {
  try {
    std::string reply;
    Command(KRV_SESSION_SCAN, KRV_CMD_CAN, reply);
  } catch (const SDKErrorC&) {
    // The scanner answers "CAN " with the word "CAN ", which the exchange
    // reports as a cancel: the command has done its work either way.
  }
  if (IsNetworkLinkInUse()) Sleep(static_cast<DWORD>(waitCancelToFinish_));
  SDKThrow(SDK_ERR_CANCELLED);
}

// ---- The scan loop's operations ----

void KRV400DriverC::BeginScan(long) {
  cancelRequested_ = false;
  stopRequested_ = false;
  SendScanParameters();
  CheckStatus();
  SendTransferRequest();
}

void KRV400DriverC::EndScan(long) { SendFinish(); }

bool KRV400DriverC::IsFrontWindow() {
  SDKTagBaseC* window = GetWindowTag();
  return !window || window->GetLong(0) >= 0;
}

void KRV400DriverC::BeginWindow(long) {
  if (IsFrontWindow()) {
    frontPage_ = {};
    backPage_ = {};
  }
  transferOffset_ = 0;
  sideDelivered_ = false;
  if (IsCancelOrStopRequested()) CancelScan();
}

void KRV400DriverC::PostImageTags(long mode) {
  SDKDriverBaseC::PostImageTags(mode);
  SDKScanQueueC& queue = GetScanQueue();
  const bool bitonal = GetImageKind() == SDK_KIND_BITONAL;
  if (!bitonal && Compression.GetLong(0) == kCompressionNone) {
    queue.Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_COMPRESSION, kJpegCompression));
  }
  if (bitonal && UIAutoBrightnessContrast.GetLong(0) != 0) {
    queue.Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_COMPRESSION, kJpegCompression));
    queue.Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_BITS_PER_SAMPLE, ScannerBitsPerPixel.GetLong(0)));
    queue.Put(SDKNew<SDKMsgTagLongC>(kTagBrightness, Brightness.GetLong(0)));
    queue.Put(SDKNew<SDKMsgTagLongC>(kTagBrightnessManual, BrightnessManual.GetLong(0)));
  }
  const long window = GetWindowTag() ? GetWindowTag()->GetLong(0) : 0;
  queue.Put(SDKNew<SDKMsgTagLongC>(kTagWindowNumber, window));
  queue.Put(SDKNew<SDKMsgTagLongC>(kTagBackSide, window < 0 ? 1 : 0));
}

void KRV400DriverC::AcquireWindowImage(std::unique_ptr<SDKMsgC>&, long) {
  const bool front = IsFrontWindow();
  if (front) ReadPageImage();
  const KRV400PageC& page = front ? frontPage_ : backPage_;
  SDKScanQueueC& queue = GetScanQueue();
  queue.Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_IMAGE_WIDTH, static_cast<long>(page.pixelsPerLine)));
  queue.Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_IMAGE_LENGTH, static_cast<long>(page.lines)));
}

void KRV400DriverC::GetNextDataBlock(std::unique_ptr<SDKMsgC>& block, long) {
  if (sideDelivered_) SDKThrow(SDK_ERR_NO_MORE_DATA);
  auto msg = std::unique_ptr<SDKMsgDataC<KRV_DATA_BLOCK_SIZE>>(SDKNew<SDKMsgDataC<KRV_DATA_BLOCK_SIZE>>());
  if (!msg) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  const std::vector<uint8_t>& bytes = (IsFrontWindow() ? frontPage_ : backPage_).bytes;
  if (bytes.empty()) SDKThrow(KRV_ERR_DATA_LACK);
  const size_t n = std::min<size_t>(bytes.size() - transferOffset_, KRV_DATA_BLOCK_SIZE);
  std::memcpy(msg->GetData(), bytes.data() + transferOffset_, n);
  msg->SetByteCount(static_cast<uint32_t>(n));
  transferOffset_ += n;
  if (transferOffset_ >= bytes.size()) sideDelivered_ = true;
  block = std::move(msg);
}

bool KRV400DriverC::CheckPaper(long) {
  if (deviceCaps_.feederPresent == 0) return false;
  bool paper = true;
  try {
    std::string reply;
    Exchange(KRV_SESSION_SCAN, KRV_CMD_PARA, reply, {kPaperCheckSource.begin(), kPaperCheckSource.end()});
    CheckStatus();
  } catch (const SDKErrorC& e) {
    // Only an empty feeder answers the question; anything else lets the
    // scan itself find out.
    if (e.code == SDK_ERR_PAPER_OUT) paper = false;
  }
  SendFinish();
  return paper;
}

// ---- Reading a page ----

size_t KRV400DriverC::BytesPerLine(uint32_t pixelsPerLine) {
  const size_t w = pixelsPerLine;
  switch (GetImageKind()) {
    case SDK_KIND_BITONAL:
      return (w + 7) / 8;
    case SDK_KIND_COLOUR:
      return 3 * w;
    default:
      return w;
  }
}

void StripLinePadding(std::vector<uint8_t>& buffer, size_t bytesPerLine, size_t pad) {
  if (buffer.empty() || pad == 0 || bytesPerLine == 0) return;
  const size_t lines = buffer.size() / (bytesPerLine + pad);
  for (size_t line = 0; line < lines; ++line) {
    std::memmove(buffer.data() + line * bytesPerLine, buffer.data() + line * (bytesPerLine + pad), bytesPerLine);
  }
  buffer.resize(lines * bytesPerLine);
}

void KRV400DriverC::StorePageGeometry(std::string_view reply, uint32_t pixels, uint32_t pad, uint32_t lines) {
  KRV400PageC* page = nullptr;
  if (Has(reply, KRV_TOKEN_FRONT)) {
    page = &frontPage_;
  } else if (Has(reply, KRV_TOKEN_BACK)) {
    page = &backPage_;
  }
  if (!page) return;
  *page = {};
  page->pixelsPerLine = pixels;
  page->padPerLine = pad;
  page->lines = lines;
}

void KRV400DriverC::ReadPageImage() {
  bool frontPending = true;
  bool backPending = ScanType.GetLong(0) == KRV_SCAN_TYPE_DUPLEX;
  const bool strip = GetImageKind() == SDK_KIND_BITONAL && ReadParaInput().uiAutoBrightnessContrast == 0;
  while (frontPending || backPending) {
    std::string reply;
    long r = RequestImageBlock(reply);
    const std::string_view tokens = ReplyTokenText(reply);
    // Every image reply names its side; one that does not (no scanner
    // behind the transport answers zeros) would be asked again for ever.
    if (r >= 0 && !Has(tokens, KRV_TOKEN_FRONT) && !Has(tokens, KRV_TOKEN_BACK)) SDKThrow(SDK_ERR_OUT_OF_ORDER);
    if (Has(tokens, KRV_TOKEN_PAGE_START)) {
      const auto value = [&](size_t offset) {
        return static_cast<uint32_t>(std::max(DeviceTypedValue(reply, offset, KRV_WIDE_VALUE_DIGITS), 0L));
      };
      StorePageGeometry(tokens, value(kPixelsOffset), strip ? value(kPadOffset) : 0, value(kLinesOffset));
    }
    // The block an error reply announces still comes, and is read first.
    const long length = ReplyDataLength(reply);
    if (length != 0) {
      SetExpectedReplyLength(static_cast<uint32_t>(length));
      if (IsNetworkLinkInUse()) Write({});
      std::vector<uint8_t> block(static_cast<size_t>(length), 0);
      const long read = ReadSigned(block);
      if (r >= 0) r = read;
      std::vector<uint8_t>* side = nullptr;
      if (Has(tokens, KRV_TOKEN_FRONT)) {
        side = &frontPage_.bytes;
      } else if (Has(tokens, KRV_TOKEN_BACK)) {
        side = &backPage_.bytes;
      }
      if (side) {
        if (side->size() + block.size() > kMaxSideBytes) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
        side->insert(side->end(), block.begin(), block.end());
      }
    }
    if (r < 0) {
      if (r == SDK_ERR_CANCELLED || r == KRV_ERR_SHORT_REPLY) CancelScan();
      SDKThrow(r);
    }
    if (Has(tokens, KRV_TOKEN_PAGE_END)) {
      if (Has(tokens, KRV_TOKEN_FRONT)) {
        frontPending = false;
      } else if (Has(tokens, KRV_TOKEN_BACK)) {
        backPending = false;
      }
    }
  }
  if (!strip) return;
  StripLinePadding(frontPage_.bytes, BytesPerLine(frontPage_.pixelsPerLine), frontPage_.padPerLine);
  StripLinePadding(backPage_.bytes, BytesPerLine(backPage_.pixelsPerLine), backPage_.padPerLine);
}
