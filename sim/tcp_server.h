// The scanner's network link: a TCP server on one address that serves one
// connection at a time (the driver reconnects for every open). It sends the
// ready message on accept, answers the link session opening with one byte,
// and answers every data message with exactly the reply length the message
// asked for, taken from the protocol engine.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "sim/fd_io.h"
#include "sim/sim_scanner.h"

namespace krvsim {

class TcpServer {
 public:
  // Listens on address:port; port 0 takes a free one. Throws
  // std::runtime_error when the address cannot be bound.
  TcpServer(SimScanner& scanner, const std::string& address, uint16_t port);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  uint16_t Port() const { return port_; }
  // Closes the connection being served and the listener; returns once the
  // server's thread has ended.
  void Stop();

 private:
  void Run();             // runs on the server's own thread
  void Serve(int fd);     // runs on the server's own thread
  bool ServeData(int fd, const Bytes& payload, bool& silent);  // false: close the connection

  SimScanner& scanner_;
  Fd listener_;
  uint16_t port_ = 0;
  StopSignal stop_;
  std::mutex connectionLock_;  // guards connection_: Stop shuts it down from the caller's thread
  int connection_ = -1;
  std::thread thread_;
};

}  // namespace krvsim
