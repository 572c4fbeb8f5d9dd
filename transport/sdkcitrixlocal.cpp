/*
 * Runs a second driver instance inside this process by calling the module's own entry point with
 * messages. Open must succeed before Serve, since it finds entry_ and obtains the block_ that
 * later messages are addressed to; Close ends the instance, and Open can then make a new one.
 */
#include "transport/sdkcitrixlocal.h"

#include "include/sdknetdev.h"
#include "win32/win32.h"

namespace {

constexpr long kTagNetworkConnectionInfo = 5748;
constexpr const char* kEntryName = "ZefMain";

// What the instance sends its host: nothing needs an answer here.
long HostRoute(void*, long, long, void*) { return 0; }

// The entry point of the module that holds this code, found by name as the
// kit finds a module's entry.
decltype(&ZefMain) FindEntry() {
  // The address of a function in this module identifies it whatever its file is called. The
  // reference count stays as it was, so no FreeLibrary is owed.
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&HostRoute), &module))
    return nullptr;
  return zefwin::ProcAs<decltype(&ZefMain)>(GetProcAddress(module, kEntryName));
}

}  // namespace

SDKCitrixLocalInstance::~SDKCitrixLocalInstance() { Close(); }

long SDKCitrixLocalInstance::PlainCode(long answer) {
  if (answer == 0) return 0;
  const auto word = static_cast<uint32_t>(answer);
  const uint32_t high = word >> 16;
  // The code may sit in either half: 0xFFFB0000 and 0xFFFFFFFB both give -5.
  const uint32_t code = high != 0 && high != 0xFFFF ? high : word & 0xFFFF;
  return static_cast<long>(static_cast<int32_t>(code | 0xFFFF0000u));
}

long SDKCitrixLocalInstance::Open() {
  if (!entry_) entry_ = FindEntry();
  if (!entry_) return SDK_ERR_NO_ENTRY;
  host_ = SDKChainRecord{&HostRoute, 0, nullptr, 0};
  const long opened = entry_(nullptr, ZEF_DRV_NDRIVER, 0, &host_);
  // The entry hands the new instance back through the record's context; an open that reports
  // success without one counts as failed.
  block_ = static_cast<SDKInstanceBlock*>(host_.context);
  if (opened != 0 || !block_) {
    block_ = nullptr;
    return opened != 0 ? PlainCode(opened) : SDK_ERR_OUT_OF_ORDER;
  }
  long answer = Send(ZEF_TAG_SET_ASCII, kTagNetworkConnectionInfo, const_cast<char*>(SDK_CITRIX_NAME));
  if (answer == 0) answer = Send(ZEF_DRV_NETWORK_OPEN, 0, nullptr);
  // A failure here leaves block_ set, so the caller must still Close, as the request loop does.
  return PlainCode(answer);
}

long SDKCitrixLocalInstance::Serve() { return Send(ZEF_DRV_NETWORK_RESPOND, 0, nullptr); }

void SDKCitrixLocalInstance::Close() {
  if (block_) entry_(block_, ZEF_DRV_EDRIVER, 0, nullptr);
  // Makes a second Close, such as the destructor's, do nothing.
  block_ = nullptr;
}

long SDKCitrixLocalInstance::Send(long code, long p1, void* p2) { return entry_(block_, code, p1, p2); }
