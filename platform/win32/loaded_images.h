// The ELF objects mapped into the process, as the dynamic loader lists them,
// and which of them others need: what the module table builds on.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zefwin {

struct LoadedImage {
  uintptr_t base = 0;   // the address of its first mapped page
  std::string path;     // canonical host path; the program's from /proc/self/exe
  std::string soname;   // empty when it has none
  std::vector<std::string> needed;  // the libraries it was linked with
  bool program = false;
};

// The program first, then its libraries and everything loaded since, in
// load order. Objects without a file (the kernel's vDSO) are left out.
std::vector<LoadedImage> LoadedImages();

// `roots` and every image they need, directly or through others; a needed
// name matches an image by its soname or its file name.
std::set<uintptr_t> NeededClosure(const std::vector<LoadedImage>& images, const std::set<uintptr_t>& roots);

// The canonical form of a host path, or the path itself when it does not exist.
std::string CanonicalPath(const std::string& path);

}  // namespace zefwin
