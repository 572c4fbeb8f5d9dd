// The frame of an exported dialog hook or push function of the scanner
// driver: the caller found it by name and can catch nothing, so an error
// becomes its answer.
#pragma once

#include <type_traits>

#include "device/krv400.h"

// Runs `body` (KRV400DriverC& or, when it needs no more, SDKDriverBaseC&)
// -> long for the driver the caller passed; SDK_ERR_NOT_SUPPORTED without
// one.
template <class Body>
long KRV400AnswerHook(SDKDriverBaseC* driver, Body body) {
  if (!driver) return SDK_ERR_NOT_SUPPORTED;
  try {
    if constexpr (std::is_invocable_v<Body, SDKDriverBaseC&>)
      return body(*driver);
    else
      return body(static_cast<KRV400DriverC&>(*driver));
  } catch (...) {
    return SDKCaughtCode();
  }
}
