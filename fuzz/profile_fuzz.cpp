// Arbitrary bytes as a profile file read through the profile functions, into
// buffers of exactly the size they are given (a byte of the input picks it),
// so that a copy past the end shows at once; then a write that must read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "win32/path.h"
#include "win32/profile.h"

namespace {

constexpr const char* kFile = "C:\\fuzz.ini";

void Require(bool condition) {
  if (!condition) std::abort();
}

enum class Form { kValue, kList };

// A read into a fresh buffer of `size` bytes; checks how the answer is ended.
template <class Read>
std::string ReadInto(Form form, DWORD size, Read read) {
  std::unique_ptr<char[]> buffer(size ? new char[size] : nullptr);
  const DWORD length = read(buffer.get(), size);
  if (size == 0) {
    Require(length == 0);
    return std::string();
  }
  Require(length < size && buffer[length] == '\0');
  if (form == Form::kValue) {
    Require(std::strlen(buffer.get()) <= length);
  } else {
    // A whole list ends in two zeros at length - 1 and length; a cut one
    // answers size - 2 and ends in two zeros at length and length + 1.
    const bool whole = length == 0 || buffer[length - 1] == '\0';
    Require(whole || (length == size - 2 && buffer[length + 1] == '\0'));
  }
  return std::string(buffer.get(), length);
}

std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> items;
  for (size_t start = 0; start < list.size();) {
    const size_t end = list.find('\0', start);
    items.push_back(list.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

}  // namespace

// A root of its own for the run, removed when the run ends.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string root = (std::filesystem::temp_directory_path() / "zeffuzz-XXXXXX").string();
  Require(mkdtemp(root.data()) != nullptr);
  setenv("ZEF_ROOT", root.c_str(), 1);
  zefwin::ResetRootFolder();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DWORD small = size ? data[0] % 48 : 0;
  std::ofstream(zefwin::MapPath(kFile), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  ReadInto(Form::kList, small, [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); });
  const std::string names =
      ReadInto(Form::kList, 4096, [](char* b, DWORD s) { return GetPrivateProfileSectionNamesA(b, s, kFile); });
  for (const std::string& section : Items(names)) {
    const char* name = section.c_str();
    ReadInto(Form::kList, small, [name](char* b, DWORD s) { return GetPrivateProfileSectionA(name, b, s, kFile); });
    ReadInto(Form::kList, small,
             [name](char* b, DWORD s) { return GetPrivateProfileStringA(name, nullptr, "", b, s, kFile); });
    const std::string keys = ReadInto(Form::kList, 4096, [name](char* b, DWORD s) {
      return GetPrivateProfileStringA(name, nullptr, "", b, s, kFile);
    });
    for (const std::string& key : Items(keys)) {
      const char* keyName = key.c_str();
      ReadInto(Form::kValue, small, [name, keyName](char* b, DWORD s) {
        return GetPrivateProfileStringA(name, keyName, "default", b, s, kFile);
      });
      GetPrivateProfileIntA(name, keyName, 5, kFile);
    }
  }

  const std::string section = Items(names).empty() ? std::string("S") : Items(names).front();
  if (WritePrivateProfileStringA(section.c_str(), "FuzzKey", "written", kFile)) {
    const std::string value = ReadInto(Form::kValue, 64, [&section](char* b, DWORD s) {
      return GetPrivateProfileStringA(section.c_str(), "FuzzKey", "", b, s, kFile);
    });
    Require(value == "written");
  }
  return 0;
}
