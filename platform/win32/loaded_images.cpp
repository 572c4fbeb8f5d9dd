/*
 * Asks the dynamic loader for the mapped ELF objects and works out which of them depend on which.
 * LoadedImages runs Collect once per object, which settles the path and base address and lets
 * ReadDynamic add the soname and needed names. NeededClosure then works on that list alone,
 * matching names to images and following them from the given base addresses.
 */
#include "win32/loaded_images.h"

#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <utility>

namespace zefwin {
namespace {

std::string ProgramPath() {
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no closing zero byte, so the text is built from the returned length.
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Reads the soname and the needed names from the object's dynamic section.
void ReadDynamic(const dl_phdr_info& info, LoadedImage& image) {
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    if (info.dlpi_phdr[i].p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
    }
  }
  if (!dynamic) return;
  uintptr_t strings = 0;
  // Offsets are gathered first and resolved after the loop, since the string table's entry may
  // come after the names that refer to it.
  std::vector<uintptr_t> needed;
  uintptr_t soname = 0;
  bool hasSoname = false;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
    if (entry->d_tag == DT_NEEDED) needed.push_back(entry->d_un.d_val);
    if (entry->d_tag == DT_SONAME) {
      soname = entry->d_un.d_val;
      hasSoname = true;
    }
  }
  if (!strings) return;
  // The loader relocates the string table's address in place on most
  // systems; where it does not, the address is still relative to the object.
  if (strings < info.dlpi_addr) strings += info.dlpi_addr;
  const char* table = reinterpret_cast<const char*>(strings);
  for (uintptr_t offset : needed) image.needed.emplace_back(table + offset);
  if (hasSoname) image.soname = table + soname;
}

struct Listing {
  std::vector<LoadedImage> images;
  bool first = true;  // the loader lists the program first
};

int Collect(dl_phdr_info* info, size_t, void* data) {
  auto& listing = *static_cast<Listing*>(data);
  LoadedImage image;
  // Clears the flag on the first call, so only the first object listed counts as the program.
  image.program = std::exchange(listing.first, false);
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (image.program) {
    image.path = CanonicalPath(ProgramPath());
  } else if (name.find('/') != std::string::npos) {
    image.path = CanonicalPath(name);
  } else {
    // Returning 0 skips this object and lets dl_iterate_phdr go on; another value would end the
    // walk.
    return 0;
  }
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
    // Rounds down to the start of the page: with 4096-byte pages, 0x1234 becomes 0x1000.
    const uintptr_t start = (info->dlpi_addr + info->dlpi_phdr[i].p_vaddr) & ~(page - 1);
    if (start < lowest) lowest = start;
  }
  if (lowest == UINTPTR_MAX) return 0;
  image.base = lowest;
  ReadDynamic(*info, image);
  listing.images.push_back(std::move(image));
  return 0;
}

}  // namespace

std::string CanonicalPath(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  return error ? path : canonical.string();
}

std::vector<LoadedImage> LoadedImages() {
  Listing listing;
  dl_iterate_phdr(Collect, &listing);
  // A member of a local is not moved implicitly, so without std::move the whole list would be
  // copied.
  return std::move(listing.images);
}

std::set<uintptr_t> NeededClosure(const std::vector<LoadedImage>& images, const std::set<uintptr_t>& roots) {
  std::map<std::string, const LoadedImage*> byName;
  for (const LoadedImage& image : images) {
    byName.emplace(std::filesystem::path(image.path).filename().string(), &image);
    // A soname overrides an entry made from a file name, while emplace above leaves an existing
    // entry alone.
    if (!image.soname.empty()) byName[image.soname] = &image;
  }
  std::map<uintptr_t, const LoadedImage*> byBase;
  for (const LoadedImage& image : images) byBase[image.base] = &image;

  std::set<uintptr_t> reached;
  std::vector<uintptr_t> pending(roots.begin(), roots.end());
  while (!pending.empty()) {
    const uintptr_t base = pending.back();
    pending.pop_back();
    // A base already reached is skipped, which ends the loop when libraries need each other in a
    // circle.
    if (!reached.insert(base).second) continue;
    auto image = byBase.find(base);
    // A root that matches no image stays in the result but leads nowhere. Needed names without an
    // image are passed over in the same way.
    if (image == byBase.end()) continue;
    for (const std::string& name : image->second->needed) {
      auto found = byName.find(name);
      if (found != byName.end()) pending.push_back(found->second->base);
    }
  }
  return reached;
}

}  // namespace zefwin
