// One page on its way to the driver: each side is rendered and encoded when
// its first chunk is due, then handed out a chunk per IMG reply, the front
// and back chunks of a duplex page in the order the plan asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/bytes.h"
#include "sim/fault_plan.h"
#include "sim/scan_settings.h"
#include "sim/side_encoder.h"
#include "sim/test_page.h"

namespace krvsim {

struct ImgChunk {
  Side side = Side::kFront;
  bool first = false;  // the side starts here: geometry and fingerprint are set
  bool last = false;   // the side ends here
  SideGeometry geometry;
  uint64_t fingerprint = 0;  // of the side's whole stream
  uint32_t streamBytes = 0;
  Bytes data;
};

class PageTransfer {
 public:
  PageTransfer(uint32_t sheet, const ScanSettings& scan, Interleave order, uint32_t chunkBytes, uint32_t rawPadBytes);

  // The next chunk; the page must not be done.
  ImgChunk Next();
  bool Done() const;
  uint32_t Sheet() const { return sheet_; }
  // IMG replies handed out for this page so far.
  uint32_t Replies() const { return replies_; }

 private:
  struct SideState {
    Side side;
    std::optional<EncodedSide> encoded;
    size_t offset = 0;
    bool finished = false;
  };

  SideState& Pick();

  uint32_t sheet_;
  ScanSettings scan_;
  Interleave order_;
  uint32_t chunkBytes_;
  uint32_t rawPadBytes_;
  std::vector<SideState> sides_;  // the front, then the back of a duplex page
  size_t turn_ = 0;
  uint32_t replies_ = 0;
};

}  // namespace krvsim
