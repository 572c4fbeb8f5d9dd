// The error code that a call raises, for tests of the system's failures.
#pragma once

#include "include/sdk.h"

namespace zeftest {

// The code of the error that `f` raises, or 0.
template <class F>
long RaisedCode(F&& f) {
  try {
    f();
  } catch (const SDKErrorC& e) {
    return e.code;
  }
  return 0;
}

}  // namespace zeftest
