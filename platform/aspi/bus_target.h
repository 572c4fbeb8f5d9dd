// A target on the virtual SCSI bus, as the ASPI and Still Image stand-ins
// reach it: a request in, and either the target's answer or the reason no
// answer came.
#pragma once

#include "aspi/aspi.h"

namespace zefwin {

struct BusOutcome {
  enum class Link {
    kAnswered,     // `answer` holds what the target said
    kUnreachable,  // nothing could be reached at the target's socket
    kLost,         // the connection broke, or the answer broke the bus's rules
  };
  Link link = Link::kAnswered;
  ScsiAnswer answer;
};

class BusTarget {
 public:
  virtual ~BusTarget() = default;
  // Runs on the thread that sends the request; any thread may send.
  virtual BusOutcome Run(const ScsiRequest& request) = 0;
  // A device reset: a target with a connection starts on a fresh one.
  virtual void Reset() {}
};

}  // namespace zefwin
