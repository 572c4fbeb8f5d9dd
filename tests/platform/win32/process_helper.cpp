// A program for the process tests. It writes what it was started with into
// the file named by ZEFPROC_RECORD: its working folder, the number of open
// descriptors beyond the standard three, and each argument, every field
// ended by a NUL. It then waits while the file named by ZEFPROC_RELEASE does
// not exist, and exits with the code given as its first argument.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

int InheritedDescriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd > 2 && fd != dirfd(dir)) ++count;
  }
  closedir(dir);
  return count;
}

void Record(const std::string& file, int argc, char** argv) {
  const int descriptors = InheritedDescriptors();
  const std::string partial = file + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << std::filesystem::current_path().string() << '\0' << descriptors << '\0';
    for (int i = 0; i < argc; ++i) out << argv[i] << '\0';
  }
  // Renamed whole, so that a test that sees the file reads all of it.
  std::filesystem::rename(partial, file);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* record = std::getenv("ZEFPROC_RECORD")) Record(record, argc, argv);
  if (const char* release = std::getenv("ZEFPROC_RELEASE")) {
    // Bounded, so that a failed test leaves no program behind.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(release)) {
      if (std::chrono::steady_clock::now() > end) return 99;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return argc > 1 ? std::atoi(argv[1]) : 0;
}
