// The error code of the exception being handled, for the top of a thread
// and the places that turn any failure into a pipeline message: the code of
// an SDKErrorC, -4500 for a failed allocation, -4433 for anything else.
// Only inside a catch block.
#pragma once

#include <new>

#include "include/sdk.h"

inline long SDKCaughtCode() {
  try {
    throw;
  } catch (const SDKErrorC& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return SDK_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return SDK_ERR_OUT_OF_ORDER;
  }
}
