// A fresh C: root for one test: a temporary folder set as ZEF_ROOT while the
// test runs, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zeftest {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // The host folder that plays the root ($ZEF_ROOT).
  const std::string& Folder() const { return folder_; }
  // Host path of a file under the C: drive, e.g. HostPath("Windows/win.ini").
  std::string HostPath(const std::string& relative) const;
  // Writes a host file under the C: drive, making its folders.
  void WriteFile(const std::string& relative, const std::string& contents) const;
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string folder_;
  std::string saved_root_;
  bool had_root_ = false;
};

// A test fixture that gives every test its own root.
class RootTest : public ::testing::Test {
 protected:
  TempRoot root_;
};

}  // namespace zeftest
