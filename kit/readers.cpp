// Readers of a source's output (88 to 90), as lk1.h tells.
#include <algorithm>
#include <cstring>
#include <memory>

#include "elements.h"
#include "failure.h"
#include "handle_table.h"
#include "image_output.h"
#include "lk1.h"
#include "source_element.h"

namespace {

// A reader is used by one thread at a time: the thread that reads a window.
struct Reader {
  // Shared with the source, so an open reader keeps its bytes when the source drops or remakes its
  // output.
  std::shared_ptr<const lk::ImageOutput> output;
  // Bytes read so far; it stays at or below the output's size, so the subtraction in LkRead cannot
  // wrap.
  size_t offset = 0;
};

lk::HandleTable<Reader>& Readers() {
  static lk::HandleTable<Reader> readers;
  return readers;
}

}  // namespace

LK1_API long LkOpenReader(LkModuleRecord* record, void** reader) {
  if (!reader) return SDK_ERR_NOT_SUPPORTED;
  *reader = nullptr;
  return lk::Answer([&] {
    const auto source = std::dynamic_pointer_cast<lk::SourceElement>(lk::FindModule(record));
    if (!source) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    lk::CountAllocation();
    // Output throws while no image is connected; that happens before a handle is added, so *reader
    // stays null.
    auto opened = std::make_shared<Reader>(Reader{source->Output(), 0});
    *reader = lk::PointerOf(Readers().Add(std::move(opened)));
    return 0L;
  });
}

LK1_API long LkRead(void* reader, void* buffer, long size, long /*mode*/) {
  // Holding the shared pointer keeps the reader alive until this call ends, even if its handle is
  // removed meanwhile.
  std::shared_ptr<Reader> found = Readers().Find(lk::HandleOf(reader));
  const long answer = lk::Answer([&] {
    if (!found || !buffer || size < 1) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    const std::vector<uint8_t>& bytes = found->output->bytes;
    // With 10 bytes, offset 8 and size 4, n is 2; the next call finds n = 0 and reports the end.
    const size_t n = std::min(static_cast<size_t>(size), bytes.size() - found->offset);
    if (n == 0) SDKThrow(lk::kNoMoreData);
    std::memcpy(buffer, bytes.data() + found->offset, n);
    found->offset += n;
    return static_cast<long>(n);
  });
  return lk::Status(answer, lk::kSourceElementId);
}

LK1_API long LkCloseReader(void* reader) { return Readers().Remove(lk::HandleOf(reader)) ? 0 : SDK_ERR_NOT_SUPPORTED; }
