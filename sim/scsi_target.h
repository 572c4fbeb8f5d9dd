// The scanner on the virtual SCSI bus: a Unix socket server that reads bus
// requests, runs them on the SCSI device and writes the answers. Any number
// of initiators may be connected; each connection is served on a thread of
// its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/fd_io.h"
#include "sim/scsi_device.h"
#include "sim/sim_scanner.h"

namespace krvsim {

class ScsiTarget {
 public:
  // Listens on the socket name ('@' first: abstract namespace; otherwise a
  // path, replaced if it exists). Throws std::runtime_error when it cannot.
  ScsiTarget(SimScanner& scanner, const std::string& socketName, uint8_t target);
  ~ScsiTarget();
  ScsiTarget(const ScsiTarget&) = delete;
  ScsiTarget& operator=(const ScsiTarget&) = delete;

  // Ends every connection and the listener; returns once all threads ended.
  void Stop();

 private:
  struct Connection {
    Fd fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void Accept();                 // runs on the target's accepting thread
  void Serve(Connection& link);  // runs on the connection's own thread
  void ServeRequests(int fd);    // runs on the connection's own thread
  void JoinFinished();

  SimScanner& scanner_;
  ScsiDevice device_;
  std::string path_;  // the socket file to remove, empty for an abstract name
  Fd listener_;
  StopSignal stop_;
  std::mutex connectionsLock_;  // guards connections_: the accepting thread adds, Stop ends them
  std::list<std::unique_ptr<Connection>> connections_;
  std::thread acceptor_;
};

}  // namespace krvsim
