// A callback module: a function of the host-entry shape (context, code, p1,
// p2) made a module of the chain (29 with flag 1), so that a pipeline stage
// can be the next module of an element. Messages sent through its record
// reach the function directly, with the module's handle as context.
// Connecting it (70) hands the target to the function as ZEF_DRV_SDRIVER
// with p2 = the target, and answers the function's answer.
#pragma once

#include "lk1.h"
#include "module.h"

namespace lk {

class CallbackModule : public Module {
 public:
  long Connect(void* target) override;
  bool IsCallback() const override { return true; }
};

}  // namespace lk
