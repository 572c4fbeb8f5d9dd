// Resources of a module: a dialog template read back field by field, the
// language fallbacks of lookups, string blocks, pictures in their Windows
// forms, and damaged tables refused.
#include "win32/resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rc/template_decoder.h"
#include "platform/win32/modules/probe_ids.h"
#include "probe_paths.h"
#include "support/temp_root.h"
#include "win32/error.h"
#include "win32/module.h"
#include "win32/resource_table.h"

namespace {

// Checks resource lookups against a probe module and against a table built in memory. The fixture
// loads the module before each of its tests, and its byte helper copies a resource out, so that a
// test can compare it with literal values or with the picture file it came from. Where an error
// code matters, the last error is set to 0 just before the call, which ties the code read
// afterwards to that call. The final test uses no module: it writes a two-entry table, damages
// copies of it and parses them.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::ifstream in(std::string(ZEF_PROBE_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The probe module loaded as a data file, as the driver loads the kit's
// resource library.
class ResourceTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    // If the load fails, the assertion below skips the test body, but TearDown still runs, then
    // with a null probe_.
    probe_ = LoadLibraryExA(zeftest::ProbeWindowsPath("ProbeMod.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(probe_, nullptr);
  }
  void TearDown() override { FreeLibrary(probe_); }

  // Takes the type first, the reverse of FindResourceA, whose arguments are swapped back here. A
  // resource that is not found gives an empty vector, so a failed lookup shows up as a mismatch in
  // the caller's comparison. The result is a copy and does not depend on the module staying
  // loaded.
  std::vector<uint8_t> Bytes(LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceA(probe_, name, type);
    if (!found) return {};
    const auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(probe_, found)));
    return std::vector<uint8_t>(data, data + SizeofResource(probe_, found));
  }

  HMODULE probe_ = nullptr;
};

TEST_F(ResourceTest, ADialogTemplateDecodesToTheScriptsControls) {
  const std::vector<uint8_t> bytes = Bytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_PROBE));
  zeftest::TemplateDialog dialog;
  ASSERT_TRUE(zeftest::DecodeDialog(bytes.data(), bytes.size(), dialog));
  // Version 1 with signature 0xFFFF marks the extended form of a dialog template, the form that
  // carries help ids and the font's weight, italic and charset.
  EXPECT_EQ(dialog.version, 1);
  EXPECT_EQ(dialog.signature, 0xFFFF);
  EXPECT_EQ(dialog.helpId, 77u);
  EXPECT_EQ(dialog.exStyle, 0x00000400u);  // WS_EX_CONTEXTHELP
  // The sum is 0x80000000 + 0x00C00000 + 0x00080000 + 0x80 + 0x40. The last bit, DS_SETFONT, is
  // what makes the font fields present in the template, so the point size and face checks below
  // depend on it.
  EXPECT_EQ(dialog.style, 0x80C800C0u);    // DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
  EXPECT_EQ(dialog.x, 10);
  EXPECT_EQ(dialog.y, 20);
  EXPECT_EQ(dialog.cx, 220);
  EXPECT_EQ(dialog.cy, 120);
  // Neither an ordinal nor a text: the template names no menu and, below, no window class of its
  // own.
  EXPECT_FALSE(dialog.menu.ordinal);
  EXPECT_EQ(dialog.menu.text, u"");
  EXPECT_FALSE(dialog.windowClass.ordinal);
  EXPECT_EQ(dialog.windowClass.text, u"");
  EXPECT_EQ(dialog.caption, u"Probe Caf\u00E9,probe_topic");
  EXPECT_EQ(dialog.pointSize, 8);
  EXPECT_EQ(dialog.weight, 400);
  EXPECT_EQ(dialog.italic, 0);
  EXPECT_EQ(dialog.charset, 1);
  EXPECT_EQ(dialog.face, u"MS Sans Serif");

  // The rows stand in template order, because the loop below pairs them with the decoded controls
  // by index.
  struct Control {
    // 0x80, 0x81 and 0x82 are the predefined ordinals for button, edit and static controls.
    uint16_t classOrdinal;  // 0: the class is the text
    std::u16string classText;
    std::u16string title;
    // Ids in an extended template are 32 bits wide, so the label's id of -1 reads as 0xFFFFFFFF
    // and not as 0xFFFF.
    uint32_t id, style, exStyle, helpId;
    int16_t x, y, cx, cy;
  } expected[] = {
      {0x82, u"", u"&Name:", 0xFFFFFFFF, 0x50020000, 0, 0, 7, 9, 40, 8},
      {0x81, u"", u"", IDC_PROBE_EDIT, 0x50010080, 0, 0, 50, 7, 100, 12},
      {0, u"SDKComboBox", u"", IDC_PROBE_COMBO, 0x50010003, 0x200, 1234, 50, 24, 100, 60},
      {0x80, u"", u"Duplex", IDC_PROBE_CHECK, 0x50010003, 0, 0, 7, 44, 60, 10},
      {0x82, u"", u"MAINICON", IDC_PROBE_ICON, 0x50000003, 0, 0, 180, 7, 0, 0},
      {0x80, u"", u"OK", 1, 0x50010001, 0, 0, 110, 100, 50, 14},
      {0x80, u"", u"Cancel", 2, 0x50000000, 0, 0, 163, 100, 50, 14},
  };
  // Fatal on a mismatch, since the loop indexes dialog.controls by the length of the expected
  // table.
  ASSERT_EQ(dialog.controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const zeftest::TemplateControl& control = dialog.controls[i];
    const Control& want = expected[i];
    // A class is either an ordinal or a text. For the SDKComboBox row the ordinal flag must be
    // false, the id 0 and the text filled; for the 0x81 row the flag is true and the text empty.
    EXPECT_EQ(control.windowClass.ordinal, want.classOrdinal != 0) << i;
    EXPECT_EQ(control.windowClass.id, want.classOrdinal) << i;
    EXPECT_EQ(control.windowClass.text, want.classText) << i;
    EXPECT_FALSE(control.title.ordinal) << i;
    EXPECT_EQ(control.title.text, want.title) << i;
    EXPECT_EQ(control.id, want.id) << i;
    EXPECT_EQ(control.style, want.style) << i;
    EXPECT_EQ(control.exStyle, want.exStyle) << i;
    EXPECT_EQ(control.helpId, want.helpId) << i;
    EXPECT_EQ(control.x, want.x) << i;
    EXPECT_EQ(control.y, want.y) << i;
    EXPECT_EQ(control.cx, want.cx) << i;
    EXPECT_EQ(control.cy, want.cy) << i;
    EXPECT_EQ(control.extraBytes, 0) << i;
  }
}

TEST_F(ResourceTest, LookupsFollowTheLanguageFallbacks) {
  constexpr WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  // MAKELANGID puts the sublanguage above bit 10: 0x07 with SUBLANG_DEFAULT, which is 1, gives
  // 0x0407.
  constexpr WORD kGerman = MAKELANGID(0x07, SUBLANG_DEFAULT);
  // The expected error tells how far a lookup got: type first, then name, then language. The
  // RT_MENU row fails on the type although its number exists as a dialog, and the German lookup of
  // IDD_PROBE fails only on the language.
  struct Case {
    LPCSTR type;
    // Either an integer packed into the pointer or a text. A text of "#" and digits counts as that
    // integer, so "#100" asks for id 100, and other texts match without regard to case.
    LPCSTR name;
    WORD language;
    DWORD error;  // ERROR_SUCCESS: found
  } cases[] = {
      {RT_DIALOG, MAKEINTRESOURCEA(IDD_PROBE), kNeutral, ERROR_SUCCESS},
      {RT_DIALOG, MAKEINTRESOURCEA(IDD_PROBE), kEnglishUs, ERROR_SUCCESS},
      {RT_DIALOG, "#100", kEnglishUs, ERROR_SUCCESS},
      {RT_DIALOG, MAKEINTRESOURCEA(IDD_PROBE), kGerman, ERROR_RESOURCE_LANG_NOT_FOUND},
      // Only in German: found by a neutral lookup, not by one in English.
      {RT_DIALOG, "ExtendedDialog", kNeutral, ERROR_SUCCESS},
      {RT_DIALOG, "EXTENDEDDIALOG", kEnglishUs, ERROR_RESOURCE_LANG_NOT_FOUND},
      {RT_DIALOG, "EXTENDEDDIALOG", kGerman, ERROR_SUCCESS},
      {RT_DIALOG, "NOSUCHDIALOG", kNeutral, ERROR_RESOURCE_NAME_NOT_FOUND},
      {RT_MENU, MAKEINTRESOURCEA(IDD_PROBE), kNeutral, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {RT_DIALOG, "", kNeutral, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // An integer name is not a pointer to characters and would crash if streamed as one, so it is
    // turned into "#" and its number for the failure messages.
    const std::string name = IS_INTRESOURCE(c.name) ? std::string("#").append(std::to_string(LOWORD(c.name))) : c.name;
    SetLastError(0);
    HRSRC found = FindResourceExA(probe_, c.type, c.name, c.language);
    EXPECT_EQ(found != nullptr, c.error == ERROR_SUCCESS) << name << " in " << c.language;
    if (!found) {
      // The last error is compared only after a miss; nothing is expected of it after a hit.
      EXPECT_EQ(GetLastError(), c.error) << name << " in " << c.language;
    }
  }
  // A lower-case neutral lookup and an explicit German one must end at the same entry, and the
  // same entry must give the same handle.
  EXPECT_EQ(FindResourceA(probe_, "extendeddialog", RT_DIALOG), FindResourceExA(probe_, RT_DIALOG, "EXTENDEDDIALOG", kGerman));
}

// String resources are stored in blocks of 16: id 17 lies in block 17 / 16 + 1 = 2 at slot 1, and
// id 999 would lie in block 63. A gap inside a present block and a block that is absent must look
// the same to the caller.
TEST_F(ResourceTest, StringsLoadInAndAcrossBlocks) {
  struct Case {
    UINT id;
    // Counts the terminating NUL: 3 leaves room for two characters of "First", and 1 leaves room
    // for the NUL alone.
    int size;
    std::string text;
  } cases[] = {
      {IDS_FIRST, 64, "First"},
      {IDS_END_OF_BLOCK, 64, "Last of the first block"},
      {IDS_NEXT_BLOCK, 64, "First of the second block"},
      {IDS_ACCENTED, 64, "Caf\xE9 \x80 \"quoted\""},  // Windows-1252 again
      {IDS_SCANNER_ERROR, 128, "Scanner is not responding."},
      {IDS_FIRST, 3, "Fi"},  // cut to the buffer, with its NUL
      {IDS_FIRST, 1, ""},
      {2, 64, ""},      // a gap in a block
      {17, 64, ""},     // a gap in another block
      {999, 64, ""},    // no such block
      {70000, 64, ""},  // no such id
  };
  for (const Case& c : cases) {
    // Four guard characters follow the size that is passed on. With size 3, "Fi" and its NUL fill
    // indexes 0 to 2, and index 3 must still hold '#'.
    std::vector<char> buffer(c.size + 4, '#');
    const int copied = LoadStringA(probe_, c.id, buffer.data(), c.size);
    EXPECT_EQ(copied, static_cast<int>(c.text.size())) << c.id;
    // Reads up to the NUL, so the rows with an empty text also require that a missing string
    // leaves a terminated buffer.
    EXPECT_EQ(std::string(buffer.data()), c.text) << c.id;
    EXPECT_EQ(buffer[c.size], '#') << "written past a buffer of " << c.size;
  }
}

TEST_F(ResourceTest, PicturesKeepTheirWindowsForms) {
  // A bitmap is its file without the 14-byte file header.
  const std::vector<uint8_t> bitmapFile = FixtureBytes("probe.bmp");
  ASSERT_GT(bitmapFile.size(), 14u);
  EXPECT_EQ(Bytes(RT_BITMAP, "FEED1"), std::vector<uint8_t>(bitmapFile.begin() + 14, bitmapFile.end()));
  // The same picture under a lower-case name. The span is only a view, so it is copied into a
  // vector for the comparison.
  const std::span<const uint8_t> viaBytes = zefwin::ResourceBytes(probe_, RT_BITMAP, "feed1");
  EXPECT_EQ(std::vector<uint8_t>(viaBytes.begin(), viaBytes.end()), Bytes(RT_BITMAP, "FEED1"));

  // The images of an icon or cursor file, each a resource of its own, and
  // their directory.
  struct Picture {
    const char* file;
    LPCSTR groupType;
    LPCSTR imageType;
    const char* name;
    bool cursor;
    // Written out by hand because a cursor file cannot supply them: its entries hold the hotspot
    // where an icon file's entries hold planes and bit count.
    std::vector<std::pair<uint16_t, uint16_t>> planesAndBits;
  } pictures[] = {
      {"probe.ico", RT_GROUP_ICON, RT_ICON, "MAINICON", false, {{1, 32}, {1, 24}}},
      {"probe.cur", RT_GROUP_CURSOR, RT_CURSOR, "CURSOR_DROPPER", true, {{1, 32}}},
  };
  for (const Picture& picture : pictures) {
    const std::vector<uint8_t> file = FixtureBytes(picture.file);
    zeftest::TemplateBytes fileIn(file.data(), file.size());
    // Skips the reserved word that opens the file; type and count follow.
    fileIn.Take<uint16_t>();
    const auto fileType = fileIn.Take<uint16_t>();
    const auto fileCount = fileIn.Take<uint16_t>();
    const std::vector<uint8_t> directory = Bytes(picture.groupType, picture.name);
    zeftest::TemplateBytes in(directory.data(), directory.size());
    EXPECT_EQ(in.Take<uint16_t>(), 0) << picture.name;
    EXPECT_EQ(in.Take<uint16_t>(), fileType) << picture.name;
    // Fatal, like the next check, because the count drives the loop and indexes planesAndBits.
    ASSERT_EQ(in.Take<uint16_t>(), fileCount) << picture.name;
    ASSERT_EQ(fileCount, picture.planesAndBits.size());
    for (uint16_t i = 0; i < fileCount; ++i) {
      // One file entry is 16 bytes: four single bytes, two words and two 32-bit values. The
      // declarators are evaluated from left to right, so the fields are taken in file order. An
      // entry in the resource directory has 14 bytes, as a 2-byte id takes the place of the 4-byte
      // offset.
      const auto width = fileIn.Take<uint8_t>(), height = fileIn.Take<uint8_t>(), colors = fileIn.Take<uint8_t>();
      fileIn.Take<uint8_t>();
      const auto hotX = fileIn.Take<uint16_t>(), hotY = fileIn.Take<uint16_t>();
      const auto size = fileIn.Take<uint32_t>(), offset = fileIn.Take<uint32_t>();
      std::vector<uint8_t> image;
      // A cursor resource starts with its hotspot as two little-endian words, which the file keeps
      // in the directory entry instead. Hence the expected image begins with these 4 bytes; for an
      // icon it begins empty.
      if (picture.cursor) {
        image = {static_cast<uint8_t>(hotX), static_cast<uint8_t>(hotX >> 8), static_cast<uint8_t>(hotY),
                 static_cast<uint8_t>(hotY >> 8)};
        EXPECT_EQ(in.Take<uint16_t>(), width);
        // A cursor that is 32 high in the file must therefore read 64 here.
        EXPECT_EQ(in.Take<uint16_t>(), height * 2);  // the colour image and its mask
      } else {
        EXPECT_EQ(in.Take<uint8_t>(), width);
        EXPECT_EQ(in.Take<uint8_t>(), height);
        EXPECT_EQ(in.Take<uint8_t>(), colors);
        in.Take<uint8_t>();
      }
      // The offset counts from the start of the file, not from the end of its directory.
      image.insert(image.end(), file.begin() + offset, file.begin() + offset + size);
      EXPECT_EQ(in.Take<uint16_t>(), picture.planesAndBits[i].first) << picture.name << " " << i;
      EXPECT_EQ(in.Take<uint16_t>(), picture.planesAndBits[i].second) << picture.name << " " << i;
      // For a cursor this size includes the 4 hotspot bytes, so it is 4 more than the size in the
      // file.
      EXPECT_EQ(in.Take<uint32_t>(), image.size()) << picture.name << " " << i;
      // The id is the integer name of the image resource, which leads from the directory to the
      // image itself.
      const auto id = in.Take<uint16_t>();
      EXPECT_EQ(Bytes(picture.imageType, MAKEINTRESOURCEA(id)), image) << picture.name << " " << i;
    }
    EXPECT_FALSE(in.Failed());
  }
}

TEST_F(ResourceTest, HandlesOfOtherModulesAreRefused) {
  HRSRC dialog = FindResourceA(probe_, MAKEINTRESOURCEA(IDD_PROBE), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  SetLastError(0);
  // A null module stands for the running program, which does not own this handle.
  EXPECT_EQ(LoadResource(nullptr, dialog), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SizeofResource(nullptr, dialog), 0u);
  // An address one byte past a real handle must not pass as a handle of the module.
  EXPECT_EQ(LoadResource(probe_, reinterpret_cast<HRSRC>(reinterpret_cast<uintptr_t>(dialog) + 1)), nullptr);
  // The test program has no resources at all.
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_PROBE), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
  // FreeResource answers FALSE on success, so this expects it to succeed.
  EXPECT_FALSE(FreeResource(LoadResource(probe_, dialog)));
}

TEST(ResourceTableTest, DamagedTablesAreRefused) {
  const std::vector<uint8_t> good = zefwin::WriteResourceTable({
      {zefwin::ResourceName::Id(5), zefwin::ResourceName::Text("about"), 0x0409, {1, 2, 3}},
      {zefwin::ResourceName::Text("custom"), zefwin::ResourceName::Id(7), 0, {4, 5}},
  });
  // Overwrites bytes in a copy, so the cases do not disturb one another or the intact table. It
  // never grows the copy: offset plus length must stay within the table, and the furthest patch
  // here ends at 32 + 4 = 36.
  auto patched = [&good](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy.begin() + offset);
    return copy;
  };
  // Header at 0 (magic, format, count at 8, total at 12), entries from 16.
  struct Case {
    // Names the one thing wrong with the row and serves as its failure message. Patched numbers
    // are little-endian: {0xFF, 0xFF, 0xFF, 0x0F} at 8 makes the count 0x0FFFFFFF.
    const char* fault;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"too short for a header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
      {"wrong magic", patched(0, {'X'})},
      {"unknown format", patched(4, {2})},
      {"count past the end", patched(8, {0xFF, 0xFF, 0xFF, 0x0F})},
      {"total past the end", patched(12, {0xFF, 0xFF})},
      {"type id 0", patched(16, {0, 0, 0, 0})},
      {"name offset past the end", patched(20, {0xFF, 0xFF, 0x00, 0x80})},
      {"data past the end", patched(16 + 16, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"name without its NUL", std::vector<uint8_t>(good.begin(), good.begin() + 16 + 40 + 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(zefwin::ResourceTable::Parse(c.bytes), nullptr) << c.fault;

  // The intact table must parse, or the refusals above would prove nothing about the damage.
  const auto table = zefwin::ResourceTable::Parse(good);
  ASSERT_NE(table, nullptr);
  zefwin::ResourceTable::Miss miss;
  // Stored as "about" with language 0x0409, yet found as "About" with language 0: case is ignored,
  // and a neutral request accepts an entry in another language.
  const auto* about = table->Find(zefwin::ResourceName::Id(5), zefwin::ResourceName::Text("About"), 0, miss);
  ASSERT_NE(about, nullptr);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(std::vector<uint8_t>(about->data, about->data + about->size), (std::vector<uint8_t>{1, 2, 3}));
  const auto* custom = table->Find(zefwin::ResourceName::Text("CUSTOM"), zefwin::ResourceName::Id(7), 0, miss);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->size, 2u);
}

}  // namespace
