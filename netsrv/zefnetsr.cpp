// The networking server: serves the scanners this computer shares to the
// drivers of other computers.
//   zefnetsr [--port N] [--modules DIR]
// It listens on the port number the share list names (N overrides it; 0
// takes any free port; without either, 5000) and writes the number it
// listens on back into the share list, where clients that know this
// computer by name look it up; then it prints "zefnetsr: listening on port
// N". Each client's share is served by an instance of the driver module the
// share names, loaded from DIR (default: this program's folder). The mutex
// "ZEFNETSR_MUTEX_OBJECT" exists while it runs, which tells the driver that
// it does; a second server exits at once. SIGINT or SIGTERM stops it
// cleanly. Exit code 0 after a stop, 1 when it cannot listen, 2 for a
// command line it does not know, 3 when a server runs already.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "include/sdk.h"
#include "netsrv/netserver.h"
#include "netsrv/sharedscanner.h"
#include "win32/sync.h"
#include "winsock/winsock.h"

namespace {

constexpr int kStopped = 0;
constexpr int kCannotListen = 1;
constexpr int kUsage = 2;
constexpr int kRunsAlready = 3;
constexpr const char* kMutexName = "ZEFNETSR_MUTEX_OBJECT";
constexpr uint32_t kLargestPort = 0xFFFF;
constexpr WORD kWinsockVersion = 0x0202;

struct Options {
  std::optional<uint32_t> port;
  std::string modules;
};

std::string ProgramFolder() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

bool ParsePort(const char* text, uint32_t& port) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (!*text || *end || value > kLargestPort) return false;
  port = static_cast<uint32_t>(value);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  options.modules = ProgramFolder();
  for (int i = 1; i < argc; ++i) {
    if (i + 1 >= argc) return false;
    if (std::strcmp(argv[i], "--port") == 0) {
      uint32_t port = 0;
      if (!ParsePort(argv[++i], port)) return false;
      options.port = port;
    } else if (std::strcmp(argv[i], "--modules") == 0) {
      options.modules = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

// The mutex that tells that a server runs, held until the server ends.
class RunningMark {
 public:
  RunningMark() : mutex_(CreateMutexA(nullptr, FALSE, kMutexName)) { alone_ = mutex_ && GetLastError() != ERROR_ALREADY_EXISTS; }
  ~RunningMark() {
    if (mutex_) CloseHandle(mutex_);
  }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
  bool Alone() const { return alone_; }

 private:
  HANDLE mutex_;
  bool alone_ = false;
};

int Serve(const Options& options) {
  zefnetsr::NetServer server(options.modules);
  const uint32_t configured = zefnetsr::ConfiguredPort();
  const uint32_t wanted = options.port ? *options.port : configured != 0 ? configured : zefnetsr::kDefaultPort;
  uint32_t port = 0;
  try {
    port = server.Listen(wanted);
  } catch (const SDKErrorC& e) {
    fprintf(stderr, "zefnetsr: cannot listen on port %u (%ld)\n", wanted, e.code);
    return kCannotListen;
  }
  zefnetsr::PublishPort(port);
  printf("zefnetsr: listening on port %u\n", port);
  fflush(stdout);

  // The signals are taken by this thread only: every thread started from
  // here on has them blocked.
  std::thread accepting([&server] { server.AcceptClients(); });
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  int signal = 0;
  sigwait(&stop, &signal);
  server.Stop();
  accepting.join();
  return kStopped;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    fprintf(stderr, "usage: zefnetsr [--port N] [--modules DIR]\n");
    return kUsage;
  }
  // Blocked before any thread starts, so that only sigwait receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const RunningMark running;
  if (!running.Alone()) {
    fprintf(stderr, "zefnetsr: a networking server runs already\n");
    return kRunsAlready;
  }
  WSADATA data{};
  WSAStartup(kWinsockVersion, &data);
  const int result = Serve(options);
  WSACleanup();
  return result;
}
