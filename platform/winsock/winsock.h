// Windows Sockets (ws2_32) for the module: IPv4 TCP stream sockets over the
// host's sockets, with the Windows handles, records, option values and error
// codes.
//
// Start-up: WSAStartup answers the version min(requested, 2.2) and counts;
// a request below 1.1 is refused with WSAVERNOTSUPPORTED. Every socket call
// and gethostbyname fails with WSANOTINITIALISED while the count is 0; the
// WSACleanup that brings it to 0 closes every socket still open. Byte order,
// inet_addr and inet_ntoa need no start-up.
//
// Handles: a SOCKET is a 32-bit number of our own (never 0, at most
// 0x7FFFFFFF), valid in the whole process: a number handed to another thread
// or another instance of the module names the same socket there.
//
// Errors: a failing call answers SOCKET_ERROR (INVALID_SOCKET, null) and sets
// the thread's last error, which WSAGetLastError reads; as on Windows it is
// the same value as GetLastError. send never raises SIGPIPE: writing to a
// connection the peer has closed fails with WSAECONNRESET.
//
// Time-outs: SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds (0: no
// limit). A blocking recv or send that sees nothing happen within it fails
// with WSAETIMEDOUT, and a select ends at its time-out. These waits follow
// the clock in force (win32/clock.h): they look at GetTickCount every 10 ms
// of real time and end once it has passed their deadline, so on a virtual
// clock they end when the clock is moved past it (Sleep on any thread,
// AdvanceVirtualClock). They never move a virtual clock themselves, not even
// in auto-advance mode: only the peer knows whether an answer is coming, so
// a test of a silent peer moves the clock on, after AwaitSocketWaiters.
// A blocking connect or accept waits without a limit of its own (the host's
// stack ends a connect that gets no answer). closesocket from another thread
// ends a blocked call on that socket with WSAEINTR.
//
// Names: gethostbyname never asks a DNS server. It answers dotted addresses
// (as inet_addr reads them), the names a test entered with SetHostAddress,
// and "localhost" (127.0.0.1); any other name fails with WSAHOST_NOT_FOUND.
//
// Linkage: the calls whose names the host's C library also has (socket,
// bind, connect, listen, accept, send, recv, shutdown, setsockopt,
// getsockopt, getsockname, select, byte order, inet_addr, inet_ntoa,
// gethostbyname) have C++ linkage, so that they never take the place of the
// host's own calls elsewhere in the process; the WSA calls, closesocket and
// ioctlsocket keep C linkage. The host's <sys/select.h> comes with the C++
// library and already holds the names fd_set, FD_* and struct timeval: fd_set
// and FD_* are therefore macros for the Windows form below, and timeval is
// the host's, which on i386 has the Windows layout (two 32-bit longs).
#pragma once

#include <sys/select.h>

#include <cstddef>

#include "win32/types.h"

// The same types as the host's, declared again.
typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
typedef unsigned long u_long;

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0u))
#define SOCKET_ERROR (-1)

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128

typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
} WSADATA, *LPWSADATA;

#define AF_INET 2
#define SOCK_STREAM 1
#define IPPROTO_TCP 6

// Addresses in network byte order, as they travel.
struct in_addr {
  u_long s_addr;
};

struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  u_short sin_port;
  struct in_addr sin_addr;
  char sin_zero[8];
};

typedef struct sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;
typedef struct sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;
typedef struct in_addr IN_ADDR, *PIN_ADDR, *LPIN_ADDR;

#define INADDR_ANY ((u_long)0x00000000)
#define INADDR_LOOPBACK 0x7f000001
#define INADDR_NONE 0xffffffff

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};
#define h_addr h_addr_list[0]
typedef struct hostent HOSTENT, *PHOSTENT, *LPHOSTENT;

#define SOL_SOCKET 0xffff
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define TCP_NODELAY 0x0001

#define SOMAXCONN 0x7fffffff

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

// ioctlsocket: the number of bytes waiting; non-blocking mode on (non-zero)
// or off, in which recv, send, accept and connect answer WSAEWOULDBLOCK
// instead of waiting.
#define FIONREAD ((long)0x4004667Ful)
#define FIONBIO ((long)0x8004667Eul)

#define WSAEINTR 10004L
#define WSAEACCES 10013L
#define WSAEFAULT 10014L
#define WSAEINVAL 10022L
#define WSAEMFILE 10024L
#define WSAEWOULDBLOCK 10035L
#define WSAEINPROGRESS 10036L
#define WSAEALREADY 10037L
#define WSAENOTSOCK 10038L
#define WSAEMSGSIZE 10040L
#define WSAENOPROTOOPT 10042L
#define WSAEPROTONOSUPPORT 10043L
#define WSAESOCKTNOSUPPORT 10044L
#define WSAEOPNOTSUPP 10045L
#define WSAEAFNOSUPPORT 10047L
#define WSAEADDRINUSE 10048L
#define WSAEADDRNOTAVAIL 10049L
#define WSAENETDOWN 10050L
#define WSAENETUNREACH 10051L
#define WSAENETRESET 10052L
#define WSAECONNABORTED 10053L
#define WSAECONNRESET 10054L
#define WSAENOBUFS 10055L
#define WSAEISCONN 10056L
#define WSAENOTCONN 10057L
#define WSAESHUTDOWN 10058L
#define WSAETIMEDOUT 10060L
#define WSAECONNREFUSED 10061L
#define WSAEHOSTDOWN 10064L
#define WSAEHOSTUNREACH 10065L
#define WSAVERNOTSUPPORTED 10092L
#define WSANOTINITIALISED 10093L
#define WSAHOST_NOT_FOUND 11001L

// The Windows set of sockets for select: a count and the sockets themselves.
#undef FD_SETSIZE
#undef FD_ZERO
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#define FD_SETSIZE 64
struct zefwin_fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
};
#define fd_set zefwin_fd_set

namespace zefwin {

// A socket already in the set is not added twice; a full set takes no more.
inline void FdSetAdd(SOCKET socket, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == socket) return;
  }
  if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = socket;
}

inline void FdSetRemove(SOCKET socket, fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] != socket) continue;
    for (u_int j = i + 1; j < set->fd_count; ++j) set->fd_array[j - 1] = set->fd_array[j];
    --set->fd_count;
    return;
  }
}

inline bool FdSetHas(SOCKET socket, const fd_set* set) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == socket) return true;
  }
  return false;
}

}  // namespace zefwin

#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(socket, set) zefwin::FdSetAdd((SOCKET)(socket), (fd_set*)(set))
#define FD_CLR(socket, set) zefwin::FdSetRemove((SOCKET)(socket), (fd_set*)(set))
#define FD_ISSET(socket, set) zefwin::FdSetHas((SOCKET)(socket), (const fd_set*)(set))

static_assert(sizeof(WSADATA) == 400, "WSADATA has its 32-bit Windows layout");
static_assert(sizeof(struct sockaddr_in) == 16 && sizeof(struct sockaddr) == 16, "socket addresses are 16 bytes");
static_assert(sizeof(struct hostent) == 16, "HOSTENT has its 32-bit Windows layout");
static_assert(sizeof(struct timeval) == 8 && offsetof(struct timeval, tv_usec) == 4,
              "the host's timeval has the Windows layout");

ZEFWIN_API int WINAPI WSAStartup(WORD versionRequested, LPWSADATA data);
ZEFWIN_API int WINAPI WSACleanup(void);
ZEFWIN_API int WINAPI WSAGetLastError(void);
ZEFWIN_API void WINAPI WSASetLastError(int error);
ZEFWIN_API int WINAPI closesocket(SOCKET socket);
ZEFWIN_API int WINAPI ioctlsocket(SOCKET socket, long command, u_long* argument);

// Only AF_INET, SOCK_STREAM and protocol 0 or IPPROTO_TCP are served.
ZEFWIN_EXPORT SOCKET WINAPI socket(int family, int type, int protocol);
ZEFWIN_EXPORT int WINAPI bind(SOCKET socket, const struct sockaddr* name, int nameLength);
ZEFWIN_EXPORT int WINAPI connect(SOCKET socket, const struct sockaddr* name, int nameLength);
ZEFWIN_EXPORT int WINAPI listen(SOCKET socket, int backlog);
// The accepted socket is blocking or not as the listening one is.
ZEFWIN_EXPORT SOCKET WINAPI accept(SOCKET socket, struct sockaddr* address, int* addressLength);
ZEFWIN_EXPORT int WINAPI getsockname(SOCKET socket, struct sockaddr* name, int* nameLength);
// Flags must be 0. A blocking send returns once every byte is handed to the
// host; a non-blocking one may take fewer.
ZEFWIN_EXPORT int WINAPI send(SOCKET socket, const char* buffer, int length, int flags);
// Flags must be 0. 0 means the peer closed the connection.
ZEFWIN_EXPORT int WINAPI recv(SOCKET socket, char* buffer, int length, int flags);
ZEFWIN_EXPORT int WINAPI shutdown(SOCKET socket, int how);
// SO_RCVTIMEO, SO_SNDTIMEO (DWORD milliseconds), SO_REUSEADDR, SO_KEEPALIVE
// and TCP_NODELAY (BOOL); values of 4 bytes. Another option of SOL_SOCKET or
// IPPROTO_TCP: WSAENOPROTOOPT; another level: WSAEINVAL.
ZEFWIN_EXPORT int WINAPI setsockopt(SOCKET socket, int level, int option, const char* value, int length);
ZEFWIN_EXPORT int WINAPI getsockopt(SOCKET socket, int level, int option, char* value, int* length);
// The first argument is not used. Readable: data waiting, a connection to
// accept, or the connection closed or failed; writable: room to send, or a
// non-blocking connect that succeeded; exceptional: a connect that failed.
// A null time-out waits without limit. Answers the number of sockets left in
// the sets.
ZEFWIN_EXPORT int WINAPI select(int ignored, fd_set* readable, fd_set* writable, fd_set* exceptional,
                                const struct timeval* timeout);

ZEFWIN_EXPORT u_short WINAPI htons(u_short value);
ZEFWIN_EXPORT u_short WINAPI ntohs(u_short value);
ZEFWIN_EXPORT u_long WINAPI htonl(u_long value);
ZEFWIN_EXPORT u_long WINAPI ntohl(u_long value);
// Reads "a.b.c.d", "a.b.c", "a.b" and "a", each part decimal, octal (leading
// 0) or hexadecimal (leading 0x), the last part filling the bytes that are
// left; anything else, also "", is INADDR_NONE, as is "255.255.255.255".
ZEFWIN_EXPORT unsigned long WINAPI inet_addr(const char* text);
// The dotted form, in a buffer of the calling thread that the next call
// overwrites.
ZEFWIN_EXPORT char* WINAPI inet_ntoa(struct in_addr address);
// One IPv4 address and no aliases, in a record of the calling thread that
// the next call overwrites.
ZEFWIN_EXPORT struct hostent* WINAPI gethostbyname(const char* name);

namespace zefwin {

// Enters `name` (compared without regard to case) into the resolver, or
// moves it to another address; false, and nothing changed, when the address
// is not one inet_addr reads.
ZEFWIN_EXPORT bool SetHostAddress(const char* name, const char* address);
ZEFWIN_EXPORT void ClearHostAddresses();

// Blocks until at least `count` socket waits with a time-out (recv, send,
// select) are pending and have looked at the clock as it is now, so a test
// knows that moving the virtual clock reaches them. Waits without a limit
// are not counted.
ZEFWIN_EXPORT void AwaitSocketWaiters(int count);

}  // namespace zefwin
