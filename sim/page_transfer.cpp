/*
 * Hands out a page as chunks, encoding a side only when its first chunk is asked for and freeing
 * it with its last. Next lets Pick choose the side, cuts the next piece of that side's stream and
 * marks the side finished at the end. Done must be tested before each Next.
 */
#include "sim/page_transfer.h"

#include <algorithm>
#include <cassert>

namespace krvsim {

PageTransfer::PageTransfer(uint32_t sheet, const ScanSettings& scan, Interleave order, uint32_t chunkBytes,
                           uint32_t rawPadBytes)
    : sheet_(sheet), scan_(scan), order_(order), chunkBytes_(chunkBytes), rawPadBytes_(rawPadBytes) {
  assert(chunkBytes_ > 0);
  sides_.push_back({Side::kFront, std::nullopt, 0, false});
  if (scan.Duplex()) sides_.push_back({Side::kBack, std::nullopt, 0, false});
}

bool PageTransfer::Done() const {
  return std::all_of(sides_.begin(), sides_.end(), [](const SideState& s) { return s.finished; });
}

PageTransfer::SideState& PageTransfer::Pick() {
  if (sides_.size() == 1) return sides_[0];
  SideState& front = sides_[0];
  SideState& back = sides_[1];
  // Once one side is finished, the other gets the remaining chunks whatever the order.
  if (front.finished) return back;
  if (back.finished) return front;
  switch (order_) {
    case Interleave::kFrontFirst:
      return front;
    case Interleave::kBackFirst:
      return back;
    case Interleave::kAlternate:
      break;
  }
  SideState& side = sides_[turn_];
  turn_ = 1 - turn_;
  return side;
}

ImgChunk PageTransfer::Next() {
  assert(!Done());
  SideState& side = Pick();
  ImgChunk chunk;
  chunk.side = side.side;
  if (!side.encoded) {
    side.encoded = EncodeSide(PageLabel{sheet_, side.side}, scan_, rawPadBytes_);
    chunk.first = true;
    chunk.geometry = side.encoded->geometry;
    chunk.fingerprint = Fingerprint(side.encoded->stream);
    chunk.streamBytes = static_cast<uint32_t>(side.encoded->stream.size());
  }
  const Bytes& stream = side.encoded->stream;
  // The last chunk may be shorter: 70000 bytes in chunks of 32768 give 32768, 32768 and 4464. An
  // empty stream still yields one chunk, both first and last.
  const size_t count = std::min<size_t>(chunkBytes_, stream.size() - side.offset);
  chunk.data.assign(stream.begin() + side.offset, stream.begin() + side.offset + count);
  side.offset += count;
  if (side.offset == stream.size()) {
    side.finished = true;
    chunk.last = true;
    side.encoded.reset();
  }
  ++replies_;
  return chunk;
}

}  // namespace krvsim
