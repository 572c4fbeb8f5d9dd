// "Kobla.dll": the process's one binarisation context and the adaptive
// threshold that turns a gray page into a black-and-white one.
#include <mutex>
#include <new>

#include "adaptive_threshold.h"
#include "entries.h"

namespace {

using namespace maker;

// The parameter record of the open context, null when none is open. Locked:
// the context is made and ended on the host thread and used on a filter
// thread, and DDEBinDo reads the record under the same lock.
std::mutex contextLock;
const ParameterRecord* contextParameters = nullptr;

bool AdjustFits(int32_t value) { return value >= -kKoblaMaxAdjust && value <= kKoblaMaxAdjust; }

// kKoblaOk when the pair record and the two buffers describe a page that can
// be binarised, else kKoblaBadParameter.
int32_t CheckPair(const uint8_t* input, const uint8_t* output, const ImagePairRecord& pair) {
  const ImageShape in = pair.input;
  const ImageShape out = pair.output;
  if (!input || !output || in.bitsPerPixel != 8 || out.bitsPerPixel != 1) return kKoblaBadParameter;
  if (in.width != out.width || in.length != out.length) return kKoblaBadParameter;
  const PlaneShape inShape{in.width, in.length, in.bytesPerLine};
  const PlaneShape outShape{out.width, out.length, out.bytesPerLine};
  if (!PlaneFits(inShape, 8) || !PlaneFits(outShape, 1)) return kKoblaBadParameter;
  if (Overlap(input, PlaneBytes(inShape), output, PlaneBytes(outShape))) return kKoblaBadParameter;
  return kKoblaOk;
}

}  // namespace

int32_t DDEBinNew(const ParameterRecord* parameters, int32_t flags) {
  if (!parameters || parameters->version != 1 || flags != 0) return kKoblaBadParameter;
  std::lock_guard lock(contextLock);
  if (contextParameters) return kKoblaBusy;
  contextParameters = parameters;
  return kKoblaOk;
}

// Runs on the caller's thread (a filter thread of the driver).
int32_t DDEBinDo(const uint8_t* input, uint8_t* output, const ImagePairRecord* pair) {
  std::lock_guard lock(contextLock);
  if (!contextParameters) return kKoblaNoContext;
  if (!pair) return kKoblaBadParameter;
  if (const int32_t result = CheckPair(input, output, *pair); result != kKoblaOk) return result;
  const ParameterRecord& parameters = *contextParameters;
  if (parameters.resolution == 0 || parameters.resolution > kMaxResolution || !AdjustFits(parameters.brightness) ||
      !AdjustFits(parameters.contrast)) {
    return kKoblaBadParameter;
  }
  const ImageShape in = pair->input;
  try {
    Binarise(input, PlaneShape{in.width, in.length, in.bytesPerLine}, output, pair->output.bytesPerLine,
             MakeThresholdRule(parameters.resolution, parameters.brightness, parameters.contrast));
  } catch (const std::bad_alloc&) {
    return kKoblaNoMemory;
  }
  return kKoblaOk;
}

int32_t DDEBinDelete() {
  std::lock_guard lock(contextLock);
  if (!contextParameters) return kKoblaNoContext;
  contextParameters = nullptr;
  return kKoblaOk;
}
