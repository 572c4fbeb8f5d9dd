// scan_bench [SHEETS] [--budget-kib N]: how fast a duplex colour stack of
// SHEETS sheets (default 20) comes through ZefMain from a simulated scanner
// in this process with no delay, against the same bytes moved by a plain
// memcpy loop and by a plain loopback TCP transfer, and the process's peak
// memory against the scan queue's byte budget. Prints a table and one line
// "scan_bench key=value ..." for machines.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/scancommand.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The module's own capability table asks for 4096 KiB of queued data.
constexpr uint32_t kDefaultBudgetKib = 4096;
constexpr size_t kChunk = 64 * 1024;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// The bytes of every file under `folder`.
uint64_t BytesIn(const fs::path& folder) {
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

// Seconds to copy `bytes` a chunk at a time between two buffers.
double MemcpySeconds(uint64_t bytes) {
  std::vector<uint8_t> from(kChunk, 0x5A);
  std::vector<uint8_t> to(kChunk);
  const Clock::time_point start = Clock::now();
  for (uint64_t done = 0; done < bytes; done += kChunk) {
    std::memcpy(to.data(), from.data(), static_cast<size_t>(std::min<uint64_t>(kChunk, bytes - done)));
    // Keeps the copy from being optimised away.
    from[done / kChunk % kChunk] ^= to[0];
  }
  return Seconds(start);
}

// Seconds to send `bytes` over a loopback TCP connection to a reader; a
// negative value when the connection cannot be made.
double TcpSeconds(uint64_t bytes) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  // Runs on its own thread: takes the connection and reads it to its end.
  std::thread reader([listener] {
    const int in = accept(listener, nullptr, nullptr);
    if (in < 0) return;
    std::vector<uint8_t> buffer(kChunk);
    while (read(in, buffer.data(), buffer.size()) > 0) {
    }
    close(in);
  });
  const int out = socket(AF_INET, SOCK_STREAM, 0);
  double seconds = -1;
  if (out >= 0 && connect(out, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::vector<uint8_t> buffer(kChunk, 0xA5);
    const Clock::time_point start = Clock::now();
    uint64_t sent = 0;
    while (sent < bytes) {
      const ssize_t n = write(out, buffer.data(), static_cast<size_t>(std::min<uint64_t>(kChunk, bytes - sent)));
      if (n <= 0) break;
      sent += static_cast<uint64_t>(n);
    }
    shutdown(out, SHUT_WR);
    if (sent == bytes) seconds = Seconds(start);
  } else {
    // Wakes the reader's accept.
    shutdown(listener, SHUT_RDWR);
  }
  if (out >= 0) close(out);
  reader.join();
  close(listener);
  return seconds;
}

// The process's peak resident memory in KiB, 0 when unknown.
uint64_t PeakRssKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
  return 0;
}

double MegabytesPerSecond(uint64_t bytes, double seconds) {
  return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0;
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t sheets = 20;
  uint32_t budgetKib = kDefaultBudgetKib;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--budget-kib" && i + 1 < argc) {
      budgetKib = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
      sheets = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 10));
    } else {
      fprintf(stderr, "usage: scan_bench [SHEETS] [--budget-kib N]\n");
      return 2;
    }
  }
  if (sheets == 0) {
    fprintf(stderr, "scan_bench: SHEETS must be at least 1\n");
    return 2;
  }

  // A C: root of its own, so that the scan touches no user's settings.
  char rootTemplate[] = "/tmp/scan_bench-XXXXXX";
  if (!mkdtemp(rootTemplate)) {
    perror("scan_bench: mkdtemp");
    return 1;
  }
  const fs::path root = rootTemplate;
  setenv("ZEF_ROOT", root.c_str(), 1);
  const fs::path out = root / "out";

  const std::vector<std::string> args = {"--scsi", "--source", "duplex", "--mode", "color", "--sheets",
                                         std::to_string(sheets), "--format", "raw", "-o",
                                         (out / "page-%04d-%s.raw").string()};
  const Clock::time_point start = Clock::now();
  const int status = zefhost::RunScan(args, ZEF_MODULE);
  const double scanSeconds = Seconds(start);
  const uint64_t bytes = fs::exists(out) ? BytesIn(out) : 0;
  const uint32_t sides = fs::exists(out) ? static_cast<uint32_t>(std::distance(fs::directory_iterator(out), {})) : 0;
  const uint64_t peakKib = PeakRssKib();
  fs::remove_all(root);
  if (status != 0 || bytes == 0) {
    fprintf(stderr, "scan_bench: the scan failed (exit %d)\n", status);
    return 1;
  }

  const double memcpySeconds = MemcpySeconds(bytes);
  const double tcpSeconds = TcpSeconds(bytes);
  const double scanRate = MegabytesPerSecond(bytes, scanSeconds);
  const double memcpyRate = MegabytesPerSecond(bytes, memcpySeconds);
  const double tcpRate = MegabytesPerSecond(bytes, tcpSeconds);
  const double sidesPerSecond = scanSeconds > 0 ? sides / scanSeconds : 0;

  printf("\n%-22s %14s\n", "", "value");
  printf("%-22s %14u\n", "sheets", sheets);
  printf("%-22s %14u\n", "sides", sides);
  printf("%-22s %14llu\n", "image bytes", static_cast<unsigned long long>(bytes));
  printf("%-22s %14.3f\n", "scan seconds", scanSeconds);
  printf("%-22s %14.1f\n", "sides/s", sidesPerSecond);
  printf("%-22s %14.1f\n", "scan MB/s", scanRate);
  printf("%-22s %14.1f  (scan/memcpy %.4f)\n", "memcpy MB/s", memcpyRate, memcpyRate > 0 ? scanRate / memcpyRate : 0);
  printf("%-22s %14.1f  (scan/tcp %.4f)\n", "loopback TCP MB/s", tcpRate, tcpRate > 0 ? scanRate / tcpRate : 0);
  printf("%-22s %14llu\n", "peak RSS KiB", static_cast<unsigned long long>(peakKib));
  printf("%-22s %14u  (peak/budget %.2f)\n", "queue budget KiB", budgetKib,
         budgetKib ? static_cast<double>(peakKib) / budgetKib : 0);
  printf("scan_bench sheets=%u sides=%u bytes=%llu seconds=%.4f sides_per_s=%.2f scan_mb_s=%.2f memcpy_mb_s=%.2f "
         "tcp_mb_s=%.2f scan_to_memcpy=%.5f scan_to_tcp=%.5f peak_rss_kib=%llu budget_kib=%u\n",
         sheets, sides, static_cast<unsigned long long>(bytes), scanSeconds, sidesPerSecond, scanRate, memcpyRate,
         tcpRate, memcpyRate > 0 ? scanRate / memcpyRate : 0, tcpRate > 0 ? scanRate / tcpRate : 0,
         static_cast<unsigned long long>(peakKib), budgetKib);
  return 0;
}
