// A thread with COM initialised for one test, and object creation that
// fails the test when the stand-in refuses.
#pragma once

#include <gtest/gtest.h>

#include "com/com.h"
#include "com/com_ref.h"
#include "com/imaging.h"

namespace zeftest {

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    ZefComScriptConfigurator(nullptr);
    ZefComSetImagingInstalled(TRUE);
    CoUninitialize();
  }

  template <class T>
  zefwin::ComRef<T> Make(REFCLSID clsid, REFIID iid) {
    zefwin::ComRef<T> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(object.put())), S_OK);
    return object;
  }
};

// A BSTR of an 8-bit text, freed with the holder.
class Bstr {
 public:
  explicit Bstr(const char* text) {
    std::u16string wide(text, text + std::char_traits<char>::length(text));
    bstr_ = SysAllocStringLen(wide.data(), UINT(wide.size()));
  }
  Bstr() = default;
  ~Bstr() { SysFreeString(bstr_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return bstr_; }
  BSTR* put() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
  }
  std::string Text() const {
    std::string out;
    for (UINT i = 0; i < SysStringLen(bstr_); ++i) out += char(bstr_[i]);
    return out;
  }

 private:
  BSTR bstr_ = nullptr;
};

}  // namespace zeftest
