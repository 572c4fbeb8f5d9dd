// The image objects, views, drawing, image modules, readers and transfers of
// the runtime are built together with the image pipeline that uses them.
// Until then each of these operations fails with -4501 (not supported) and
// hands out no handle, so a caller takes its failure path; the operations
// without an answer have nothing to do, since no handle can reach them.
#include "lk1.h"

namespace {
constexpr long kNotSupported = -4501;
// A reader reports its failure as a status: the code in the high half.
constexpr long kReadNotSupported = static_cast<long>(static_cast<unsigned long>(kNotSupported) << 16);

void ClearRecord(LkModuleRecord* record) {
  if (record) *record = LkModuleRecord{};
}

template <class Handle>
void ClearHandle(Handle** handle) {
  if (handle) *handle = nullptr;
}
}  // namespace

LK1_API long LkOpenModule(LkEntryFunc /*entry*/, const char* /*name*/, LkModuleRecord* record, long /*flag*/) {
  ClearRecord(record);
  return kNotSupported;
}
LK1_API long LkCloseModule(LkModuleRecord* /*record*/) { return kNotSupported; }
LK1_API long LkRunTransfer(void* /*chainRecord*/, void* /*buffer*/, long /*size*/) { return kNotSupported; }
LK1_API long LkConnectModule(LkModuleRecord* /*record*/, long /*zero*/, void* /*target*/) { return kNotSupported; }
LK1_API long LkOpenSecondModule(long /*zero*/, const char* /*name*/, LkModuleRecord* record, long /*flag*/) {
  ClearRecord(record);
  return kNotSupported;
}
LK1_API long LkCloseCallbackModule(LkModuleRecord* /*record*/) { return kNotSupported; }
LK1_API long LkOpenReader(LkModuleRecord* /*record*/, void** reader) {
  ClearHandle(reader);
  return kNotSupported;
}
LK1_API long LkRead(void* /*reader*/, void* /*buffer*/, long /*size*/, long /*mode*/) { return kReadNotSupported; }
LK1_API long LkCloseReader(void* /*reader*/) { return kNotSupported; }
LK1_API void LkPreviewCallback(void* /*instance*/, void* /*function*/, void* /*image*/) {}
LK1_API void LkPrepareThreads(void) {}
LK1_API void LkEndThreadWork(void) {}
LK1_API void LkBeginThreadWork(void) {}

LK1_API long LkCreateImage(void** image) {
  ClearHandle(image);
  return kNotSupported;
}
LK1_API void LkReleaseImage(void* /*image*/) {}
LK1_API void LkSetImageAttribute(void* /*image*/, long /*tag*/, long /*value*/) {}
LK1_API long LkGetImageAttribute(void* /*image*/, long /*tag*/, long* /*value*/) { return kNotSupported; }
LK1_API void LkAppendImageData(void* /*image*/, const void* /*bytes*/, long /*count*/) {}
LK1_API void LkFinishImage(void* /*image*/) {}
LK1_API long LkWriteImageBytes(void* /*image*/, const void* /*bytes*/, long /*count*/) { return kNotSupported; }
LK1_API long LkCreateView(void** view, long /*kind*/) {
  ClearHandle(view);
  return kNotSupported;
}
LK1_API void LkReleaseView(void* /*view*/) {}
LK1_API long LkSetViewKey(void* /*view*/, long /*key*/, long /*zero*/, long /*flag*/, long /*value*/) {
  return kNotSupported;
}
LK1_API long LkDrawImage(HWND /*window*/, void* /*dc*/, void* /*image*/, void* /*view*/, long /*flags*/,
                         const void* /*destination*/, const void* /*clip*/, long /*zero1*/, long /*zero2*/,
                         long /*mode*/, long /*zero3*/, long /*zero4*/) {
  return kNotSupported;
}
