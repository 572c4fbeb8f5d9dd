// The kit elements that a module opening names, and the module ids their
// failures carry (the message table names them).
//   "FROMZEFM"   3  the source: delivers an image (source_element.h)
//   "ZEFMOVRA"   5  the sink: writes what reaches it into an image
//                   (sink_element.h)
//   "ZEFFPACK"   4  a sink as ZEFMOVRA; the pack mode that opens it connects
//                   it to no image, so it keeps nothing
//   "ZEFROT"     6  turns each window it passes (turn_element.h); as
//                   "ZEFROT,n" it delivers Compression n
// Names are matched without regard to case.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "module.h"

namespace lk {

constexpr uint16_t kSourceElementId = 3;
constexpr uint16_t kPackElementId = 4;
constexpr uint16_t kImageSinkElementId = 5;
constexpr uint16_t kTurnElementId = 6;

struct ElementName {
  uint16_t id;
  const char* name;
};

std::span<const ElementName> ElementNames();
// A new element for a name as the opening is given it; -4501 for a name
// that names no element, or an argument the element does not take.
std::shared_ptr<Module> MakeElement(const char* name);

}  // namespace lk
