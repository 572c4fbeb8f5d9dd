// The module as a client-side virtual driver of the ICA client engine: the
// exported `Load` gives the engine the entry table, whose entries reach the
// process-wide CCitrixClient. Every entry runs on the engine's thread and
// answers the engine's codes; nothing is thrown back into the engine.
#include <new>

#include "citrix/ica_driver.h"
#include "include/sdk.h"
#include "transport/sdkcitrixclient.h"

namespace {

// The engine's libraries whose procedure tables a virtual driver takes at
// its opening.
constexpr const char* kEngineLibraries[] = {
    "CTXMEM", "CTXMODULE", "CTXCLIB", "CTXMOUSE", "CTXTMR",        "CTXLOG",  "CTXMEMINI", "CTXKBD", "CTXOS",
    "CTXWND", "CTXENG",    "VP.LIB.SUBLST", "CTXFILE", "CTXPATH", "CTXGRAPH", "CTXSCA",    "CTXMMA"};

// Runs an entry's work; a failure of the system is kept as the driver's
// last error and answered as the engine's code.
template <class Work>
int Guarded(IcaVirtualDriver* driver, Work&& work) {
  long code = 0;
  try {
    return work();
  } catch (const SDKErrorC& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    code = SDK_ERR_OUT_OF_MEMORY;
  } catch (...) {
    code = SDK_ERR_OUT_OF_ORDER;
  }
  if (driver) driver->lastError = static_cast<int32_t>(code);
  return code == SDK_ERR_OUT_OF_MEMORY ? ICA_OUT_OF_MEMORY : ICA_BAD_REQUEST;
}

int DriverLoad(IcaDriverLink* link);

int DriverUnload(IcaDriverLink* link) {
  if (!link) return ICA_MISSING_POINTER;
  *link = IcaDriverLink{};
  return ICA_OK;
}

int DriverOpen(IcaVirtualDriver* driver, void* record, uint16_t* size) {
  if (!driver || !record || !size) return ICA_MISSING_POINTER;
  auto& open = *static_cast<IcaOpenRecord*>(record);
  if (!open.libraryProcedures) return ICA_MISSING_POINTER;
  return Guarded(driver, [&] {
    for (const char* name : kEngineLibraries) {
      const void* procedures = nullptr;
      const int answer = open.libraryProcedures(open.engine, name, &procedures);
      if (answer != ICA_OK) return answer;
      if (!procedures) return ICA_NO_SUCH_LIBRARY;
    }
    driver->engine = open.engine;
    CCitrixClient* client = CCitrixClient::Instance();
    if (!client) return ICA_OUT_OF_MEMORY;
    const int answer = client->DriverOpen(open, open.channelMask, *size);
    driver->channelMask = open.channelMask;
    return answer;
  });
}

int DriverClose(IcaVirtualDriver* driver, void*, uint16_t*) {
  return Guarded(driver, [] {
    CCitrixClient::Destroy();
    return ICA_OK;
  });
}

int DriverInfo(IcaVirtualDriver* driver, void* record, uint16_t* size) {
  return Guarded(driver, [&] {
    CCitrixClient* client = CCitrixClient::Instance();
    return client ? client->DriverInfo(driver, static_cast<IcaInfoRecord*>(record), size) : ICA_OUT_OF_MEMORY;
  });
}

int DriverPoll(IcaVirtualDriver* driver, void*, uint16_t*) {
  return Guarded(driver, [] {
    CCitrixClient* client = CCitrixClient::Instance();
    return client ? client->DriverPoll() : ICA_OUT_OF_MEMORY;
  });
}

int DriverQueryInformation(IcaVirtualDriver* driver, void* record, uint16_t* size) {
  return Guarded(driver, [&] {
    CCitrixClient* client = CCitrixClient::Instance();
    return client ? client->DriverQueryInformation(driver, static_cast<IcaQueryRecord*>(record), size)
                  : ICA_OUT_OF_MEMORY;
  });
}

int DriverSetInformation(IcaVirtualDriver* driver, void*, uint16_t*) {
  return Guarded(driver, [] {
    CCitrixClient* client = CCitrixClient::Instance();
    return client ? client->DriverSetInformation() : ICA_OUT_OF_MEMORY;
  });
}

constexpr IcaDriverEntries kEntries = {&DriverLoad, &DriverUnload, &DriverOpen, &DriverClose,
                                       &DriverInfo, &DriverPoll,   &DriverQueryInformation, &DriverSetInformation};

int DriverLoad(IcaDriverLink* link) {
  if (!link) return ICA_MISSING_POINTER;
  *link = IcaDriverLink{ICA_DRIVER_ENTRY_COUNT, &kEntries, nullptr};
  return ICA_OK;
}

}  // namespace

extern "C" ZEFWIN_EXPORT int Load(IcaDriverLink* link) { return DriverLoad(link); }
