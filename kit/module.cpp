/*
 * Passes host messages along a chain of image modules. ElementEntry turns the context handle into
 * a Module and calls Receive, which answers the message itself, gives it to an overridable handler
 * or sends it to the next module through SendNext. The next module is known only after
 * ZEF_DRV_SETNEXT; until then SendNext answers 0 and output goes nowhere.
 */
#include "module.h"

#include <algorithm>
#include <cstring>

#include "failure.h"
#include "image_tags.h"

namespace lk {

namespace {

// The set-up message that the pipeline sends a source before a transfer.
constexpr uint16_t kSourceSetUp = 0x7654;

// The attributes that describe a window, in the order the driver sends them.
constexpr uint16_t kAnnounced[] = {kTagSamplesPerPixel, kTagBitsPerSample, kTagPhotometric,
                                   kTagPlanarConfiguration, kTagCompression, kTagImageWidth,
                                   kTagImageLength, kTagXResolution, kTagYResolution};

}  // namespace

long Module::Connect(void* /*target*/) { return SDK_ERR_NOT_SUPPORTED; }

long Module::Receive(long code, long p1, void* p2) {
  const uint16_t message = static_cast<uint16_t>(code & 0xFFFF);
  const uint16_t tag = static_cast<uint16_t>(p1 & 0xFFFF);
  switch (message) {
    case ZEF_DRV_SETNEXT:
      // The record is copied, so the sender need not keep it; a zero p1 clears it and ends the
      // chain here.
      next_ = p1 ? *reinterpret_cast<const LkModuleRecord*>(p1) : LkModuleRecord{};
      return 0;
    case ZEF_TAG_GET_LONG:
      return GetLong(tag, static_cast<long*>(p2));
    case ZEF_TAG_SET_ASCII:
      return 0;
    case ZEF_TAG_SET_LONG:
      if (tag) Keep(tag, reinterpret_cast<long>(p2));
      return 0;
    case ZEF_TAG_SET_RATIONAL: {
      if (!p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
      const long* pair = static_cast<const long*>(p2);
      if (tag) Keep(tag, static_cast<int32_t>(PackRational(pair[0], pair[1])));
      return 0;
    }
    case ZEF_DRV_NSTACK:
    case ZEF_DRV_NPAGE:
    case ZEF_DRV_NZONE:
      return OnNewLevel(code, p1, p2);
    case ZEF_DRV_ESTACK:
    case ZEF_DRV_EPAGE:
    case ZEF_DRV_EZONE:
      return OnEndLevel(code, p1, p2);
    case ZEF_DRV_FORWARD:
      return OnForward(code, p1, p2);
    case ZEF_DRV_DATA:
      return OnData(code, p1, p2);
    case kSourceSetUp:
      return 0;
    default:
      return SendNext(code, p1, p2);
  }
}

long Module::GetLong(uint16_t tag, long* value) {
  if (!value) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Tag 0 counts as having no value, just as Receive does not keep a value sent for it.
  const auto held = tag ? Kept(tag) : std::nullopt;
  if (!held) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  *value = *held;
  return 0;
}

long Module::OnNewLevel(long code, long p1, void* p2) {
  // Filled before the message goes on, so p2 holds this module's record even when the next module
  // fails.
  if (p2) *static_cast<LkModuleRecord*>(p2) = own_;
  // The next module names itself for the deeper level; this module keeps
  // one next module for every level.
  LkModuleRecord deeper{};
  const long answer = SendNext(code, p1, &deeper);
  // Negative answers are failures and pass through; a positive one becomes 0.
  return answer < 0 ? answer : 0;
}

long Module::SendNext(long code, long p1, void* p2) {
  if (!next_.entry || !next_.context) return 0;
  return next_.entry(next_.context, code, p1, p2);
}

long Module::SendAttributes(const AttributeSet& attributes) {
  for (uint16_t tag : kAnnounced) {
    const auto value = attributes.Find(tag);
    if (!value) continue;
    long answer = 0;
    if (IsRationalTag(tag)) {
      const Rational rational = UnpackRational(static_cast<uint32_t>(*value));
      long pair[2] = {rational.numerator, rational.denominator};
      answer = SendNext(ZEF_TAG_SET_RATIONAL, tag, pair);
    } else {
      answer = SendNext(ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(static_cast<intptr_t>(*value)));
    }
    if (answer < 0) return answer;
  }
  return 0;
}

long Module::SendData(const uint8_t* bytes, size_t count) {
  // A copy of each piece: the next module is free to use the buffer it is
  // given.
  uint8_t piece[kDataPiece];
  // 20000 bytes go out as pieces of 8192, 8192 and 3616; a count of 0 sends nothing.
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, static_cast<size_t>(kDataPiece));
    std::memcpy(piece, bytes + done, n);
    const long answer = SendNext(ZEF_DRV_DATA, static_cast<long>(n), piece);
    if (answer < 0) return answer;
    done += n;
  }
  return 0;
}

HandleTable<Module>& Modules() {
  static HandleTable<Module> modules;
  return modules;
}

std::shared_ptr<Module> FindModule(const LkModuleRecord* record) {
  return record ? Modules().Find(HandleOf(record->context)) : nullptr;
}

void EnterModule(std::shared_ptr<Module> module, LkEntryFunc entry, LkModuleRecord* record) {
  // Taken before the move, after which the pointer no longer leads to the module.
  Module& entered = *module;
  const long handle = Modules().Add(std::move(module));
  *record = LkModuleRecord{entry ? entry : ElementEntry, 0, PointerOf(handle), 0};
  entered.SetRecord(*record);
}

long ElementEntry(void* context, long code, long p1, void* p2) {
  // The shared pointer keeps the module alive until the call returns, even if its handle is
  // removed meanwhile.
  std::shared_ptr<Module> module = Modules().Find(HandleOf(context));
  // A plain code, because without a module there is no id to put into a status.
  if (!module) return SDK_ERR_NOT_SUPPORTED;
  return Status(Answer([&] { return module->Receive(code, p1, p2); }), module->Id());
}

}  // namespace lk
