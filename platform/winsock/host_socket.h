// The host's IPv4 TCP sockets, in plain types, for the Windows Sockets
// stand-in. Only host_socket.cpp sees the host's socket headers: their names
// are those of the Windows calls. Every host socket is non-blocking; the
// stand-in does its own waiting. Results are >= 0, or -errno.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zefwin::host {

// Both in network byte order, as the Windows records hold them.
struct Address {
  uint32_t ip = 0;
  uint16_t port = 0;
};

enum class Flag { ReuseAddress, KeepAlive, NoDelay };
enum class Direction { Receive, Send, Both };

// What a wait asks for and what a poll found.
constexpr unsigned kReadable = 1;  // data, a connection to accept, or the end of the connection
constexpr unsigned kWritable = 2;  // room to send, or a connect that succeeded
constexpr unsigned kFailed = 4;    // a pending error, such as a connect that failed
constexpr unsigned kHungUp = 8;    // both directions are closed

struct PollEntry {
  int fd = -1;
  unsigned wanted = 0;
  unsigned found = 0;
};

int OpenStream();
void Close(int fd);
int Bind(int fd, Address address);
int Listen(int fd, int backlog);
// -EINPROGRESS while the connection is being made; ConnectResult then tells
// how it ended (0 or an errno value), once the socket is writable or failed.
int Connect(int fd, Address address);
int ConnectResult(int fd);
int Accept(int fd, Address* peer);
int LocalAddress(int fd, Address* address);
long Send(int fd, const void* bytes, size_t count);
long Receive(int fd, void* buffer, size_t count);
int Shutdown(int fd, Direction direction);
int SetFlag(int fd, Flag flag, bool on);
int GetFlag(int fd, Flag flag, bool* on);
int BytesWaiting(int fd, uint32_t* count);
// Fills `found` of each entry with what it wanted; answers how many have
// any, 0 after `timeoutMs` (>= 0) of real time (also when only things that no
// entry wanted happened, so that a caller polling again does not spin).
int Poll(PollEntry* entries, size_t count, int timeoutMs);

}  // namespace zefwin::host
