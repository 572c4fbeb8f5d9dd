/*
 * Looks up the kit's operations in a library the process has already loaded and hands them out as
 * a table of function pointers. The table is filled one symbol at a time and returned only when
 * complete, so its users need no null tests. Nothing is cached: each call asks the loader again,
 * and a table is good only while the library stays loaded.
 */
#include "com/kit_runtime.h"

#include <dlfcn.h>

namespace zefwin {

namespace {
// F comes from the table field, so the signature declared there is the one used for the call;
// dlsym checks no types.
template <class F>
bool Resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}
}  // namespace

std::optional<KitRuntime> FindKitRuntime() {
  // RTLD_NOLOAD: only a runtime the process already has; the handle is given
  // back at once, the library stays with whoever loaded it.
  void* library = dlopen("LK1.dll", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return std::nullopt;
  KitRuntime kit{};
  // The chain of && stops at the first missing symbol and leaves the later fields null, which is
  // why a partial table is dropped below.
  const bool all = Resolve(library, "LkCreateImage", kit.createImage) &&
                   Resolve(library, "LkReleaseImage", kit.releaseImage) &&
                   Resolve(library, "LkSetImageAttribute", kit.setImageAttribute) &&
                   Resolve(library, "LkGetImageAttribute", kit.getImageAttribute) &&
                   Resolve(library, "LkAppendImageData", kit.appendImageData) &&
                   Resolve(library, "LkFinishImage", kit.finishImage) &&
                   Resolve(library, "LkOpenModule", kit.openModule) &&
                   Resolve(library, "LkCloseModule", kit.closeModule) &&
                   Resolve(library, "LkConnectModule", kit.connectModule) &&
                   Resolve(library, "LkOpenReader", kit.openReader) && Resolve(library, "LkRead", kit.read) &&
                   Resolve(library, "LkCloseReader", kit.closeReader);
  dlclose(library);
  if (!all) return std::nullopt;
  return kit;
}

}  // namespace zefwin
