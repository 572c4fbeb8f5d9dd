// Gamma tables and dither patterns loaded from the files the user picks,
// and the host's requests that send them or load them. Host thread only.
#include "framework/readgd.h"

#include <algorithm>
#include <optional>
#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkfiledlg.h"
#include "framework/sdkkit.h"
#include "framework/sdkpathname.h"
#include "kit/lk1.h"

namespace {

constexpr char kCarriageReturn = '\r';
// The one open mode of the kit's file operation: reading.
constexpr long kReadMode = 0;
// The open-file dialog of a table: a path of at most 260 characters, and
// only files that exist.
constexpr uint32_t kTablePathBuffer = 261;
constexpr uint32_t kTableDialogFlags = SDK_OFN_PATHMUSTEXIST | SDK_OFN_FILEMUSTEXIST;

SDKOpenFileRequestC TableFileRequest(HWND owner, const char* description, const char* pattern) {
  SDKOpenFileRequestC request;
  request.owner = owner;
  request.filters = {{SDKTranslate(description), pattern}, {SDKTranslate("All Files (*.*)"), "*.*"}};
  request.filterIndex = 1;
  request.flags = kTableDialogFlags;
  request.bufferSize = kTablePathBuffer;
  return request;
}

// The file the user chose. The dialog answers a full path that fits its
// buffer; an answer that does not, or whose parts are not plain names,
// cannot be opened.
std::string ChosenPath(const std::string& choice, uint32_t bufferSize) {
  const std::string path = choice.substr(0, choice.find('\0'));
  if (path.size() >= bufferSize || !SDKIsPlainPath(path)) SDKThrow(SDK_ERR_FILE_OPEN);
  return path;
}

// The user's pick of a table file; none when the dialog was cancelled.
std::optional<std::string> PickTableFile(SDKDriverBaseC& driver, const SDKOpenFileRequestC& request) {
  const std::optional<std::string> choice = driver.RunOpenFileDialog(request);
  if (!choice) return std::nullopt;
  return ChosenPath(*choice, request.bufferSize);
}

// A size tag of a table lies a fixed distance below it; there is none
// below the lowest numbers.
SDKTagBaseC* FindBelow(const SDKDriverBaseC& driver, uint16_t number, uint16_t offset) {
  return number > offset ? driver.FindTag(static_cast<uint16_t>(number - offset)) : nullptr;
}

}  // namespace

// ---- Files ----

SDKKitFileC::SDKKitFileC(const char* path) : handle_(LkFileOpenRead(path, kReadMode, 0, 0, 0)) {
  if (handle_ < 0) SDKThrow(SDK_ERR_FILE_OPEN);
}

SDKKitFileC::~SDKKitFileC() { LkFileClose(handle_); }

long SDKKitFileC::Read(void* buffer, long count) { return LkFileRead(handle_, buffer, count); }

bool SDKTableLinesC::ReadByte(char& c) {
  const long got = source_.Read(&c, 1);
  if (got < 0) SDKThrow(got);
  return got > 0;
}

void SDKTableLinesC::Next() {
  length_ = 0;
  char c = 0;
  bool ended = false;
  while (length_ < kMaxLine) {
    if (!ReadByte(c)) {
      ended = true;
      break;
    }
    line_[length_++] = c;
    if (c == kCarriageReturn) break;
  }
  if (ended && length_ == 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // The line feed after the carriage return, or the byte after a full line.
  if (!ended) ReadByte(c);
}

SDKTableNumberC SDKTableLinesC::NumberAt(size_t place) const {
  SDKTableNumberC number;
  uint64_t exact = 0;
  for (size_t i = place; i < length_ && line_[i] >= '0' && line_[i] <= '9'; ++i) {
    const uint32_t digit = static_cast<uint32_t>(line_[i] - '0');
    number.value = number.value * 10u + digit;
    if (!number.tooLarge) {
      exact = exact * 10u + digit;
      number.tooLarge = exact > UINT32_MAX;
    }
    ++number.digits;
  }
  return number;
}

long SDKGammaFileReaderC::ReadCount() {
  lines_.Next();
  lines_.Next();
  const SDKTableNumberC n = lines_.NumberAt(0);
  if (n.tooLarge || n.value > static_cast<uint32_t>(SDK_MAX_VALUE_COUNT)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<long>(n.value);
}

uint16_t SDKGammaFileReaderC::ReadEntry() {
  lines_.Next();
  const SDKTableNumberC entry = lines_.NumberAt(0);
  if (entry.digits == 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<uint16_t>(entry.value);
}

SDKDitherFileReaderC::Size SDKDitherFileReaderC::ReadSize() {
  lines_.Next();
  lines_.Next();
  const SDKTableNumberC w = lines_.NumberAt(0);
  const SDKTableNumberC h = lines_.NumberAt(w.digits + 1);
  // An empty pattern of many rows is refused too: the rows are read.
  const uint32_t most = static_cast<uint32_t>(kMaxValues);
  if (w.tooLarge || h.tooLarge || w.value > most || h.value > most || w.value * h.value > most)
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return {static_cast<long>(w.value), static_cast<long>(h.value)};
}

void SDKDitherFileReaderC::ReadRow(long width, uint16_t* row) {
  lines_.Next();
  size_t place = 0;
  for (long c = 0; c < width; ++c) {
    const SDKTableNumberC value = lines_.NumberAt(place);
    row[c] = static_cast<uint16_t>(value.value);
    place += value.digits + 1;
  }
}

void ValidateTableSize(SDKTagBaseC* tag, long n) {
  if (!tag) return;
  const std::unique_ptr<SDKChoiceBaseC> choice = tag->FreshChoice();
  const long count = choice->GetCount() & 0xFFFF;
  for (long i = 0; i < count; ++i)
    if (choice->GetLong(i) == n) return;
  SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

// ---- Driver operations ----

long SDKDriverBaseC::SendGamma(uint16_t number) { return SendGammaHook(*GetTag(number)); }

long SDKDriverBaseC::SendDither(uint16_t number) { return SendDitherHook(*GetTag(number)); }

long SDKDriverBaseC::SendGammaHook(SDKTagBaseC&) { return 0; }

long SDKDriverBaseC::SendDitherHook(SDKTagBaseC&) { return 0; }

long SDKDriverBaseC::ReadGammaFileRequest(uint16_t number, HWND owner) {
  return ReadGammaFile(FindTag(number), FindBelow(*this, number, SDK_GAMMA_LENGTH_OFFSET), owner);
}

long SDKDriverBaseC::ReadDitherFileRequest(uint16_t number, HWND owner) {
  return ReadDitherFile(FindTag(number), FindBelow(*this, number, SDK_DITHER_HEIGHT_OFFSET),
                        FindBelow(*this, number, SDK_DITHER_WIDTH_OFFSET), owner);
}

long SDKDriverBaseC::ReadGammaFile(SDKTagBaseC* table, SDKTagBaseC* length, HWND owner) {
  if (!table) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  const std::optional<std::string> path =
      PickTableFile(*this, TableFileRequest(owner, "Gamma Table (*.ZFG)", "*.zfg"));
  if (!path) return SDK_ERR_CANCELLED;
  SDKKitFileC file(path->c_str());
  SDKGammaFileReaderC reader(file);
  const long n = reader.ReadCount();
  ValidateTableSize(length, n);
  if (length) length->SetLong(0, n);
  table->SetLong(0, 0);
  table->SetCount(n);
  for (long i = 0; i < n; ++i) table->SetLong(i, reader.ReadEntry());
  return 0;
}

long SDKDriverBaseC::ReadDitherFile(SDKTagBaseC* pattern, SDKTagBaseC* height, SDKTagBaseC* width, HWND owner) {
  if (!pattern) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  const std::optional<std::string> path =
      PickTableFile(*this, TableFileRequest(owner, "Dither Pattern (*.ZFH)", "*.zfh"));
  if (!path) SDKThrow(SDK_ERR_CANCELLED);
  SDKKitFileC file(path->c_str());
  SDKDitherFileReaderC reader(file);
  const auto [w, h] = reader.ReadSize();
  if (!width || !height) {
    if (w != h) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    ValidateTableSize(width, w);
    ValidateTableSize(height, h);
  } else {
    ValidateTableSize(width, w);
    width->SetLong(0, w);
    ValidateTableSize(height, h);
  }
  std::array<uint16_t, SDKDitherFileReaderC::kMaxValues> values{};
  for (long r = 0; r < h; ++r) reader.ReadRow(w, &values[static_cast<size_t>(r * w)]);
  if (width) width->SetLong(0, w);
  if (height) height->SetLong(0, h);
  pattern->SetLong(0, 0);
  pattern->SetCount(w * h);
  for (long i = 0; i < w * h; ++i) pattern->SetLong(i, values[static_cast<size_t>(i)]);
  return 0;
}

// ---- Host messages ----

long SDKDriverBaseC::OnSendGamma(const SDKHostMessage& m) { return SendGamma(m.Lo()); }

long SDKDriverBaseC::OnSendDither(const SDKHostMessage& m) { return SendDither(m.Lo()); }

long SDKDriverBaseC::OnReadGammaFile(const SDKHostMessage& m) {
  return ReadGammaFileRequest(m.Lo(), static_cast<HWND>(m.p2));
}

long SDKDriverBaseC::OnReadDitherFile(const SDKHostMessage& m) {
  return ReadDitherFileRequest(m.Lo(), static_cast<HWND>(m.p2));
}
