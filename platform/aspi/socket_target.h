// A target behind a Unix stream socket: a simulated scanner that speaks the
// protocol of aspi/scsi_bus.h. Connections are made on first need and kept
// for the requests that follow; requests from several threads at once each
// get a connection of their own, so no lock is held while bytes travel.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "aspi/bus_target.h"

namespace zefwin {

// Whether a name can be a socket: '@' and at least one character for the
// abstract namespace, or a path; either short enough for a socket address.
bool ValidSocketName(const std::string& name);

class SocketTarget : public BusTarget {
 public:
  explicit SocketTarget(std::string socketName) : name_(std::move(socketName)) {}
  ~SocketTarget() override;
  SocketTarget(const SocketTarget&) = delete;
  SocketTarget& operator=(const SocketTarget&) = delete;

  BusOutcome Run(const ScsiRequest& request) override;
  void Reset() override;

 private:
  // An idle connection that is still sound, or a new one; -1 when the
  // socket cannot be reached.
  int TakeConnection();
  void GiveBack(int fd);

  const std::string name_;
  std::mutex lock_;  // guards idle_: requests come from any thread
  std::vector<int> idle_;
};

}  // namespace zefwin
