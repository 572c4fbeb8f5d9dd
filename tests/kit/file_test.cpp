/*
 * Opens, reads and closes files of a temporary root by their Windows paths. An open answers a
 * positive handle or a negative number, and a read answers the count of bytes delivered, with 0 at
 * the end of the file. Bad handles, counts and buffers are answered with -4501.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/lk1_ops.h"
#include "support/temp_root.h"

namespace {

using kittest::FileClose;
using kittest::FileOpenRead;
using kittest::FileRead;

class FileTest : public zeftest::RootTest {
 protected:
  long Open(const char* path) { return FileOpenRead()(path, 0, 0, 0, 0); }
};

// The gamma reader takes a file one byte at a time.
std::string ReadBytewise(long handle) {
  // Stops at the first answer other than 1, be it the end or an error, so the caller reads once
  // more to see which it was.
  std::string bytes;
  char c;
  while (FileRead()(handle, &c, 1) == 1) bytes += c;
  return bytes;
}

TEST_F(FileTest, OpensAMixedCaseWindowsPathAndReadsItToTheEnd) {
  root_.WriteFile("Users/Scan/Gamma/Curve.ZFG", "Gamma\r\n256\r\n");
  const long handle = Open("c:\\USERS\\scan\\gamma\\curve.zfg");
  ASSERT_GT(handle, 0);
  EXPECT_EQ(ReadBytewise(handle), "Gamma\r\n256\r\n");
  char c;
  EXPECT_EQ(FileRead()(handle, &c, 1), 0);
  EXPECT_EQ(FileClose()(handle), 0);
}

TEST_F(FileTest, ReadsManyBytesAtOnce) {
  root_.WriteFile("Data/table.zfh", "0123456789");
  const long handle = Open("C:\\Data\\table.zfh");
  char buffer[16] = {};
  EXPECT_EQ(FileRead()(handle, buffer, 4), 4);
  // Asks for 16 but gets what is left: 10 - 4 = 6.
  EXPECT_EQ(FileRead()(handle, buffer + 4, 16), 6);
  EXPECT_STREQ(buffer, "0123456789");
  EXPECT_EQ(FileClose()(handle), 0);
}

// The reads alternate, so a position shared between handles would show as a wrong letter.
TEST_F(FileTest, TwoOpenFilesKeepTheirOwnPositions) {
  root_.WriteFile("a.txt", "AB");
  root_.WriteFile("b.txt", "CD");
  const long a = Open("C:\\a.txt");
  const long b = Open("C:\\B.TXT");
  ASSERT_NE(a, b);
  char c;
  ASSERT_EQ(FileRead()(a, &c, 1), 1);
  EXPECT_EQ(c, 'A');
  ASSERT_EQ(FileRead()(b, &c, 1), 1);
  EXPECT_EQ(c, 'C');
  ASSERT_EQ(FileRead()(a, &c, 1), 1);
  EXPECT_EQ(c, 'B');
  FileClose()(a);
  FileClose()(b);
}

TEST_F(FileTest, WhatCannotBeOpenedIsNegative) {
  root_.WriteFile("Folder/inside.txt", "x");
  EXPECT_LT(Open("C:\\missing.zfg"), 0);
  EXPECT_LT(Open("C:\\Folder"), 0);
  EXPECT_LT(Open(""), 0);
  EXPECT_LT(Open(nullptr), 0);
}

TEST_F(FileTest, ClosedOrUnknownHandleIsRefused) {
  root_.WriteFile("once.txt", "x");
  const long handle = Open("C:\\once.txt");
  EXPECT_EQ(FileClose()(handle), 0);
  char c;
  EXPECT_EQ(FileRead()(handle, &c, 1), -4501);
  EXPECT_EQ(FileClose()(handle), -4501);
  // Neither 0 nor -1 is a handle, in line with opens answering above zero.
  EXPECT_EQ(FileRead()(0, &c, 1), -4501);
  EXPECT_EQ(FileClose()(-1), -4501);
}

TEST_F(FileTest, NegativeCountOrNoBufferIsRefused) {
  root_.WriteFile("x.txt", "x");
  const long handle = Open("C:\\x.txt");
  char c;
  EXPECT_EQ(FileRead()(handle, &c, -1), -4501);
  EXPECT_EQ(FileRead()(handle, nullptr, 1), -4501);
  // The refused reads consumed nothing: the file's single byte is still there.
  EXPECT_EQ(FileRead()(handle, &c, 1), 1);
  FileClose()(handle);
}

}  // namespace
