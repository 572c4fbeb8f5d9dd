// How the runtime's image operations fail. Inside, a failure is one of the
// system's negative codes thrown as SDKErrorC; every operation catches it and
// answers the code, so nothing is thrown across an operation. A failed
// allocation answers -4500.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

#include "include/sdk.h"

namespace lk {

// A window, a transfer or a reader has no more data.
constexpr long kNoMoreData = -4522;

// Counts an allocation made on a caller's request against the Windows
// stand-in's failure switch; throws std::bad_alloc when it must fail.
void CountAllocation();

// Runs body and answers its result, or the code of its failure.
template <class Body>
long Answer(Body&& body) noexcept {
  try {
    return body();
  } catch (const SDKErrorC& failure) {
    return failure.code;
  } catch (const std::bad_alloc&) {
    return SDK_ERR_OUT_OF_MEMORY;
  } catch (const std::length_error&) {
    return SDK_ERR_OUT_OF_MEMORY;
  }
}

// The answer of a module of the chain: a plain code c becomes the status
// (c << 16) | id; 0, counts and statuses stay as they are.
long Status(long answer, uint16_t moduleId);
// The plain code of an answer, whether plain or a status; 0 for an answer
// that is not negative.
long CodeOf(long answer);

}  // namespace lk
