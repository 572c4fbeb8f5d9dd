/*
 * Loads two resource libraries as data files and checks the bytes they carry: picture strips, a
 * cursor and version blocks. ExpectStrip follows a bitmap from its header to the colour of its
 * top-left pixel, which tests size, depth and background together. The fixture keeps both
 * libraries loaded while a test uses bytes from them. The version tests do without it and read the
 * files by a path beside the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "win32/module.h"
#include "win32/resource.h"
#include "win32/version.h"

namespace {

// The resource libraries as the dialog code loads them: by bare name, as
// data files, from beside the program.
class ResourceLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    images_ = LoadLibraryExA("lkimglib.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    runtime_ = LoadLibraryExA("lk1.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(images_, nullptr);
    ASSERT_NE(runtime_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(images_);
    FreeLibrary(runtime_);
  }
  HMODULE images_ = nullptr;
  HMODULE runtime_ = nullptr;
};

// Joins the bytes lowest first, whatever the host's byte order or the pointer's alignment. The top
// byte is widened to unsigned before its shift, because 0x80 or more would not fit a signed int.
uint32_t U32(const uint8_t* b) { return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24; }
uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

struct Strip {
  const char* name;
  uint32_t width;
  uint32_t height;
  uint32_t firstPixel;  // 0xRRGGBB of the top-left pixel: the background
};

// A bitmap resource is a DIB: information header, colour table, rows from
// the bottom up.
void ExpectStrip(HMODULE module, const Strip& strip) {
  std::span<const uint8_t> dib = zefwin::ResourceBytes(module, RT_BITMAP, strip.name);
  ASSERT_GE(dib.size(), 40u) << strip.name;
  EXPECT_EQ(U32(&dib[0]), 40u);
  EXPECT_EQ(U32(&dib[4]), strip.width) << strip.name;
  EXPECT_EQ(U32(&dib[8]), strip.height) << strip.name;
  // The offsets below count one byte for each pixel, so any other depth has to stop the check
  // here.
  ASSERT_EQ(U16(&dib[14]), 8) << strip.name;
  const uint32_t colours = U32(&dib[32]);
  // Rows are padded to a multiple of 4 bytes: a width of 70 would take 72, and 72 stays 72.
  const uint32_t stride = (strip.width + 3) & ~3u;
  ASSERT_EQ(dib.size(), 40 + 4 * colours + stride * strip.height) << strip.name;
  // Rows run from the bottom up, so the top row is the last one. In a strip of 72 by 18 it starts
  // 17 * 72 = 1224 bytes into the pixels.
  const uint8_t topLeft = dib[40 + 4 * colours + stride * (strip.height - 1)];
  ASSERT_LT(topLeft, colours);
  const uint8_t* entry = &dib[40 + 4 * topLeft];
  // A colour entry is stored as blue, green, red and a spare byte, so the order is turned round to
  // compare with 0xRRGGBB.
  EXPECT_EQ(static_cast<uint32_t>(entry[2] << 16 | entry[1] << 8 | entry[0]), strip.firstPixel) << strip.name;
}

TEST_F(ResourceLibraryTest, PanelButtonsAreFourImagesOf18PixelsOnLightGray) {
  // Four images of 18 pixels side by side make the width of 72.
  ExpectStrip(images_, Strip{"LK_IDC_IMG_PANELBTN", 72, 18, 0xC0C0C0});
}

TEST_F(ResourceLibraryTest, CheckListPicturesAreSixImagesOf16PixelsOnTheMaskColour) {
  ExpectStrip(images_, Strip{"LK_IDC_IMG_CHECKLIST", 96, 16, 0x008080});
}

TEST_F(ResourceLibraryTest, RuntimeCarriesTheCheckListPicturesUnderTheirPlainName) {
  ExpectStrip(runtime_, Strip{"IDC_IMG_CHECKLIST", 96, 16, 0x008080});
  EXPECT_EQ(FindResourceA(runtime_, "LK_IDC_IMG_CHECKLIST", RT_BITMAP), nullptr);
}

TEST_F(ResourceLibraryTest, DropperCursorHasItsHotSpotAtTheTip) {
  std::span<const uint8_t> group = zefwin::ResourceBytes(images_, RT_GROUP_CURSOR, "LK_CURSOR_DROPPER");
  // A cursor group is a header of 6 bytes and one entry of 14 bytes for each image.
  ASSERT_EQ(group.size(), 6u + 14);
  EXPECT_EQ(U16(&group[2]), 2);  // a cursor
  EXPECT_EQ(U16(&group[4]), 1);  // one image
  EXPECT_EQ(U16(&group[6]), 32);
  EXPECT_EQ(U16(&group[8]), 64);  // both masks
  // The entry's last two bytes, at 6 + 12 = 18, hold the id under which the image itself is stored
  // as a separate resource.
  const uint16_t id = U16(&group[18]);
  std::span<const uint8_t> image = zefwin::ResourceBytes(images_, RT_CURSOR, MAKEINTRESOURCEA(id));
  ASSERT_GE(image.size(), 4u + 40);
  // A cursor image begins with its hot spot, x and then y, ahead of the bitmap header. The tip is
  // at (1, 30), near the lower left corner of the 32 pixel image.
  EXPECT_EQ(U16(&image[0]), 1);
  EXPECT_EQ(U16(&image[2]), 30);
}

TEST_F(ResourceLibraryTest, ServesOnlyNamesThatBeginWithTheKitPrefix) {
  EXPECT_EQ(FindResourceA(images_, "IDC_IMG_CHECKLIST", RT_BITMAP), nullptr);
  // The name exists only as a bitmap, so asking for it under another type must find nothing.
  EXPECT_EQ(FindResourceA(images_, "LK_IDC_IMG_PANELBTN", RT_CURSOR), nullptr);
  EXPECT_NE(FindResourceA(images_, "lk_idc_img_panelbtn", RT_BITMAP), nullptr);  // names match without regard to case
}

// The libraries' version blocks, read from their files beside the program.
std::string Beside(const char* name) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string path = program;
  // Keeps the path up to and including the last backslash. Without one, rfind gives npos, adding 1
  // wraps to 0, and only the name is left.
  return path.substr(0, path.rfind('\\') + 1) + name;
}

class LibraryVersion : public ::testing::TestWithParam<const char*> {};

TEST_P(LibraryVersion, IsTheKitsVersion) {
  const std::string path = Beside(GetParam());
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u) << path;
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  void* value = nullptr;
  UINT length = 0;
  // The value points into block, so block must outlive every use of fixed.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  // Each half packs two 16-bit numbers, so together the two words read 2.0.11102.15001.
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(11102u << 16 | 15001u));
  // The key in the path is the language 0409, US English, followed by the code page 04E4, which is
  // 1252.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\OriginalFilename", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryVersion, ::testing::Values("lkimglib.dll", "LK1.dll"),
                         [](const auto& library) {
                           // A test name may not contain a dot, so it ends before the file
                           // extension.
                           return std::string(library.param).substr(0, std::string(library.param).find('.'));
                         });

}  // namespace
