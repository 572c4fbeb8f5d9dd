// The key state: set by the host or a test, none down by default, seen
// from every thread.
#include "winui/keyboard.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  ~KeyboardTest() override { zefwin::ReleaseAllKeys(); }
};

bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

TEST_F(KeyboardTest, NoKeyIsDownUntilOneIsSet) {
  for (int key = 0; key < 256; ++key) EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
}

TEST_F(KeyboardTest, AKeyHeldDownReadsNegativeUntilItIsLetGo) {
  zefwin::SetKeyDown(VK_SHIFT, true);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_TRUE(Down(VK_SHIFT));
  EXPECT_FALSE(Down(VK_CONTROL)) << "only the key that was set";
  zefwin::SetKeyDown(VK_CONTROL, true);
  zefwin::SetKeyDown(VK_SHIFT, false);
  EXPECT_FALSE(Down(VK_SHIFT));
  EXPECT_TRUE(Down(VK_CONTROL));
  zefwin::ReleaseAllKeys();
  EXPECT_FALSE(Down(VK_CONTROL));
}

TEST_F(KeyboardTest, ValuesThatNameNoKeyAreNeverDown) {
  // 300 and 256 + VK_SHIFT would land on real keys if they were cut to a byte.
  for (const int key : {-1, 256, 300, 256 + VK_SHIFT, 0x10000}) zefwin::SetKeyDown(key, true);
  for (const int key : {-1, 256, 300, 256 + VK_SHIFT, 0x10000}) EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
  EXPECT_FALSE(Down(300 & 0xFF));
  EXPECT_FALSE(Down(VK_SHIFT));
}

TEST_F(KeyboardTest, TheKeyStateIsTheSameOnEveryThread) {
  zefwin::SetKeyDown(VK_CONTROL, true);
  bool seen = false;
  std::thread([&] { seen = Down(VK_CONTROL); }).join();
  EXPECT_TRUE(seen);
}

}  // namespace
