/*
 * Drives the runtime's localisation loader against a temporary root: a test writes a tab-separated
 * file into a host folder, loads it by its Windows path or bare name, and compares what Translated
 * gives. A text without a translation comes back unchanged, which is how the tests see a skipped
 * line, a failed load or a selected module with no table. Tables and selection live on inside the
 * runtime, so the fixture's TearDown resets both.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/lk1_ops.h"
#include "support/temp_root.h"
#include "win32/module.h"
#include "win32/path.h"

namespace {

using kittest::LoadLocalisation;
using kittest::SelectResourceModule;
using kittest::Translated;

class LocalisationTest : public zeftest::RootTest {
 protected:
  // Writes C:\Drivers\<name> and loads it by its Windows path.
  void Load(const std::string& name, const std::string& contents) {
    root_.WriteFile("Drivers/" + name, contents);
    LoadLocalisation()(("C:\\Drivers\\" + name).c_str());
  }
  void TearDown() override {
    // The selection is runtime state, so it is cleared here; otherwise a later test that expects
    // the file loaded last would still look under this test's module.
    SelectResourceModule()(nullptr);
    // The last detach forgets what the test loaded.
    kittest::Attach()();
    // Paired with the Attach above, so the attach count ends where it began and, with no other
    // attachment, drops from one to zero here.
    kittest::Detach()();
  }
};

TEST_F(LocalisationTest, MissingFileGivesNoTranslations) {
  LoadLocalisation()("C:\\Drivers\\NOTHERE.loc");
  EXPECT_EQ(Translated("Cancel"), "Cancel");
}

TEST_F(LocalisationTest, FileIsFoundWithoutRegardToCase) {
  root_.WriteFile("Program Files/Krv/Krv400.LOC", "Cancel\tAbbrechen\n");
  LoadLocalisation()("c:\\PROGRAM FILES\\krv\\KRV400.loc");
  EXPECT_EQ(Translated("Cancel"), "Abbrechen");
}

TEST_F(LocalisationTest, NameWithoutFolderIsFoundInTheWindowsFolder) {
  root_.WriteFile("Windows/LKWINDIR.loc", "Cancel\tAnnuler\n");
  LoadLocalisation()("LKWINDIR.loc");
  EXPECT_EQ(Translated("Cancel"), "Annuler");
}

// The host folder that holds LK1.dll.
std::filesystem::path RuntimeHostFolder() {
  HMODULE runtime = nullptr;
  char path[MAX_PATH] = {};
  // The address of an exported function identifies the module that holds it. With the
  // unchanged-refcount flag no FreeLibrary is owed for the handle.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&LkLoadLocalisation), &runtime);
  GetModuleFileNameA(runtime, path, sizeof path);
  return std::filesystem::path(zefwin::MapPath(path)).parent_path();
}

TEST_F(LocalisationTest, NameWithoutFolderIsFoundBesideTheRuntimeFirst) {
  // Every test process that uses this runtime library shares its folder, so the process id keeps
  // parallel runs from overwriting or removing each other's file.
  const std::string name = "LKBESIDE" + std::to_string(getpid()) + ".loc";
  const std::filesystem::path beside = RuntimeHostFolder() / name;
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the load reads it.
  std::ofstream(beside) << "Cancel\tAbbrechen\n";
  // The same name with a different translation, so the answer tells which of the two folders was
  // searched first.
  root_.WriteFile("Windows/" + name, "Cancel\tAnnuler\n");
  LoadLocalisation()(name.c_str());
  std::filesystem::remove(beside);
  EXPECT_EQ(Translated("Cancel"), "Abbrechen");
}

// The line is UTF-8, as in the file, while original and shown are in the runtime's Windows-1252
// bytes.
struct LineCase {
  const char* name;
  const char* line;      // one line of a file, without its line end
  const char* original;  // the text looked up
  const char* shown;     // what the runtime gives it
};

// Where shown equals original, the line is expected to be skipped. In Utf8BecomesWindows1252 the
// bytes C3 BC become the single byte FC, and E2 82 AC becomes 80. Literals are split after some
// hex escapes because a following letter such as "e" or "b" would be read as another hex digit.
const LineCase kLines[] = {
    {"Plain", "Cancel\tAbbrechen", "Cancel", "Abbrechen"},
    {"Escapes", "Line one\\nLine two\\tend\\\\\tZeile\\r\\n2", "Line one\nLine two\tend\\", "Zeile\r\n2"},
    {"HashEscape", "\\#1\tNr. 1", "#1", "Nr. 1"},
    {"Utf8BecomesWindows1252", "Greetings\tGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Greetings", "Gr\xFC\xDF" "e \x80"},
    {"Windows1252Original", "\xC3\x9C" "bersicht\tOverview", "\xDC" "bersicht", "Overview"},
    {"Comment", "#Cancel\tAbbrechen", "#Cancel", "#Cancel"},
    {"NoTab", "Cancel Abbrechen", "Cancel", "Cancel"},
    {"TwoTabs", "Cancel\tAbbrechen\tmore", "Cancel", "Cancel"},
    {"EmptyTranslation", "Cancel\t", "Cancel", "Cancel"},
    {"EmptyOriginal", "\tAbbrechen", "", ""},
    {"UnknownEscape", "Cancel\tAb\\qbrechen", "Cancel", "Cancel"},
    {"TrailingBackslash", "Cancel\tAbbrechen\\", "Cancel", "Cancel"},
    {"NotUtf8", "Cancel\tAbbr\xFC" "chen", "Cancel", "Cancel"},
    {"Overlong", "Cancel\t\xC0\xAF", "Cancel", "Cancel"},
    {"OutsideWindows1252", "Cancel\t\xD0\x9E\xD1\x82\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB0", "Cancel", "Cancel"},
};

// Takes WithParamInterface rather than TestWithParam, since the latter would bring in a second
// ::testing::Test base beside the fixture's.
class LocLine : public LocalisationTest, public ::testing::WithParamInterface<LineCase> {};

// Each line sits between two good ones, which must survive it.
TEST_P(LocLine, IsReadOrSkippedOnItsOwn) {
  Load("LINES.loc", std::string("Yes\tJa\n") + GetParam().line + "\nNo\tNein\n");
  EXPECT_EQ(Translated(GetParam().original), GetParam().shown);
  EXPECT_EQ(Translated("Yes"), "Ja");
  EXPECT_EQ(Translated("No"), "Nein");
}

INSTANTIATE_TEST_SUITE_P(Lines, LocLine, ::testing::ValuesIn(kLines),
                         [](const auto& line) { return std::string(line.param.name); });

TEST_F(LocalisationTest, ByteOrderMarkAndCrLfLineEndsAreRead) {
  // A byte order mark kept as text would become part of the first original, and a kept carriage
  // return would end the translation as "Ja\r". The empty line in the middle must not stop the
  // reading.
  Load("CRLF.loc", "\xEF\xBB\xBFYes\tJa\r\n\r\nNo\tNein\r\n");
  EXPECT_EQ(Translated("Yes"), "Ja");
  EXPECT_EQ(Translated("No"), "Nein");
}

TEST_F(LocalisationTest, LastLineNeedsNoLineEnd) {
  Load("END.loc", "Yes\tJa");
  EXPECT_EQ(Translated("Yes"), "Ja");
}

TEST_F(LocalisationTest, FirstLineOfAnOriginalCounts) {
  Load("TWICE.loc", "Yes\tJa\nYes\tJawohl\n");
  EXPECT_EQ(Translated("Yes"), "Ja");
}

TEST_F(LocalisationTest, TranslationsAreComparedExactly) {
  Load("CASE.loc", "Yes\tJa\n");
  EXPECT_EQ(Translated("yes"), "yes");
  EXPECT_EQ(Translated("Yes "), "Yes ");
}

TEST_F(LocalisationTest, TranslationLongerThanTheCallersBuffersIsSkipped) {
  // With its terminating zero a text of 1023 bytes fills 1024 bytes exactly. One byte more drops
  // the whole line instead of cutting the text.
  Load("LONG.loc", "Fits\t" + std::string(1023, 'a') + "\nToo long\t" + std::string(1024, 'b') + "\n");
  EXPECT_EQ(Translated("Fits"), std::string(1023, 'a'));
  EXPECT_EQ(Translated("Too long"), "Too long");
}

TEST_F(LocalisationTest, LoadingAgainReplacesTheModulesTranslations) {
  Load("KRV400.loc", "Yes\tJa\nNo\tNein\n");
  Load("KRV400.loc", "Yes\tOui\n");
  EXPECT_EQ(Translated("Yes"), "Oui");
  EXPECT_EQ(Translated("No"), "No");
  // No such file exists, but its name gives the same module as before, so even the failed load
  // drops the KRV400 translations. The folder plays no part in the module's name.
  LoadLocalisation()("C:\\Drivers\\Gone\\KRV400.loc");
  EXPECT_EQ(Translated("Yes"), "Yes");
}

TEST_F(LocalisationTest, SelectedModuleDecidesWhichTranslationsApply) {
  Load("FIRST.loc", "Yes\tJa\n");
  Load("SECOND.loc", "Yes\tOui\n");
  // Without a selection the file loaded last applies.
  EXPECT_EQ(Translated("Yes"), "Oui");
  SelectResourceModule()("FIRST");
  EXPECT_EQ(Translated("Yes"), "Ja");
  // A selected module without a table gives no translations; there is no falling back to the file
  // loaded last.
  SelectResourceModule()("OTHER");
  EXPECT_EQ(Translated("Yes"), "Yes");
  SelectResourceModule()(nullptr);
  EXPECT_EQ(Translated("Yes"), "Oui");
}

TEST_F(LocalisationTest, ModuleIsTheFileNameUpToItsFirstDot) {
  Load("drv.main.loc", "Yes\tJa\n");
  // Cutting at the last dot would have named the module "drv.main", and the selection would find
  // nothing. The match also ignores case.
  SelectResourceModule()("DRV");
  EXPECT_EQ(Translated("Yes"), "Ja");
}

}  // namespace
