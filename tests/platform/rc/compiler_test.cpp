// The resource compiler: faults reported at their file and line, the styles
// and fields it writes, string blocks, and the preprocessor's choices.
#include "rc/compiler.h"

#include <gtest/gtest.h>

#include <map>

#include "rc/diagnostic.h"
#include "support/temp_root.h"
#include "template_decoder.h"
#include "win32/resource.h"
#include "win32/version_block.h"

namespace {

using zefwin::ResourceName;

// Compiles small scripts and checks the resources that come out, or the error thrown. Compile
// writes the files of a test under its root and runs the compiler on main.rc; Find picks one item
// from the result by type, name and language. Tests of dialogs go through OnlyDialog, which hands
// the bytes to the separate template decoder, so that the compiler is not checked against its own
// reading. The remaining tests read string blocks and version data from the item's bytes.
class CompilerTest : public zeftest::RootTest {
 protected:
  // Files of an earlier call in the same test are not removed here. A case that needs a file to be
  // absent must therefore use a name that no case writes, as missing.h does. A faulty script ends
  // in a thrown ScriptError, not in a result.
  zefrc::CompileResult Compile(const std::map<std::string, std::string>& files,
                               const zefrc::PreprocessorOptions& options = {}) {
    for (const auto& [name, text] : files) root_.WriteFile(name, text);
    return zefrc::CompileScripts({root_.HostPath("main.rc")}, options);
  }
  zefrc::CompileResult Compile(const std::string& script) { return Compile({{"main.rc", script}}); }

  // The pointer leads into result.items, so the result must outlive it. The default language,
  // 0x0409, is the one these scripts get when they name none. Null means that no item matches all
  // three keys.
  static const zefwin::ResourceItem* Find(const zefrc::CompileResult& result, LPCSTR type, const ResourceName& name,
                                          uint16_t language = 0x0409) {
    for (const zefwin::ResourceItem& item : result.items) {
      if (item.type == ResourceName::Of(type) && item.name == name && item.language == language) return &item;
    }
    return nullptr;
  }

  // The one dialog of a script, decoded.
  zeftest::TemplateDialog OnlyDialog(const std::string& script) {
    const zefrc::CompileResult result = Compile(script);
    zeftest::TemplateDialog dialog;
    const zefwin::ResourceItem* item = Find(result, RT_DIALOG, ResourceName::Id(1));
    if (!item) {
      // ASSERT macros need a function returning void, so this records the failure and returns an
      // empty dialog instead. The caller's own checks then fail too.
      ADD_FAILURE() << "no dialog 1 in\n" << script;
      return dialog;
    }
    // The return value can be dropped because the decoder itself records a failure when the bytes
    // run out.
    zeftest::DecodeDialog(item->data.data(), item->data.size(), dialog);
    return dialog;
  }
};

TEST_F(CompilerTest, ParseErrorsNameTheirFileAndLine) {
  struct Case {
    std::map<std::string, std::string> files;
    std::string file;
    int line;
    // Only a part of the message, looked up anywhere in the full text.
    std::string message;
  } cases[] = {
      {{{"main.rc", "1 DIALOGEX 0, 0, 10\nBEGIN\nEND\n"}}, "main.rc", 2, "expected ','"},
      {{{"main.rc", "// resources\n1 MENUEX\n"}}, "main.rc", 2, "unknown resource type"},
      {{{"main.rc", "STRINGTABLE\nBEGIN\n  1 \"open\nEND\n"}}, "main.rc", 3, "unterminated string"},
      {{{"main.rc", "#include \"ids.h\"\n#include \"missing.h\"\n"}, {"ids.h", "#define A 1\n"}},
       "main.rc", 2, "cannot find include file 'missing.h'"},
      {{{"main.rc", "#include \"ids.h\"\n"}, {"ids.h", "#define A 1\n\n#frobnicate\n"}},
       "ids.h", 3, "unknown directive #frobnicate"},
      {{{"main.rc", "STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n"}}, "main.rc", 4, "defined twice"},
      {{{"main.rc", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SPINNER 1, 0, 0, 1, 1\nEND\n"}}, "main.rc", 3,
       "unknown control"},
      {{{"main.rc", "1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n"}}, "main.rc", 2,
       "unknown name near 'WS_NOSUCH'"},
      {{{"main.rc", "1 DIALOGEX 0, 40000, 10, 10\nBEGIN\nEND\n"}}, "main.rc", 1, "y out of range"},
      {{{"main.rc", "\n#else\n"}}, "main.rc", 2, "#else without #if"},
      {{{"main.rc", "\nFEED BITMAP \"text.bmp\"\n"}, {"text.bmp", "not a picture"}}, "main.rc", 2,
       "is not a bitmap file"},
      {{{"main.rc", "1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n"}}, "main.rc", 3,
       "expected END at the end of the script"},
      {{{"main.rc", "1 VERSIONINFO\nBEGIN\n  VALUE \"Translation\", 0x409, \"x\"\nEND\n"}}, "main.rc", 3,
       "texts or numbers"},
  };
  for (const Case& c : cases) {
    try {
      Compile(c.files);
      // Reached only when Compile did not throw.
      ADD_FAILURE() << "no error for " << c.files.at("main.rc");
    } catch (const zefrc::ScriptError& error) {
      EXPECT_EQ(error.Pos().file, root_.HostPath(c.file)) << error.what();
      EXPECT_EQ(error.Pos().line, c.line) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      const std::string where = root_.HostPath(c.file) + ":" + std::to_string(c.line) + ": error: ";
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix of the form file:line: error.
      EXPECT_EQ(std::string(error.what()).rfind(where, 0), 0u) << error.what();
    }
  }
}

TEST_F(CompilerTest, ControlsStartFromTheirFormsDefaultStyles) {
  // The ordinals that stand for the predefined window classes in a dialog template.
  constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                     kComboBox = 0x85;
  // Each style is the form's default with the statement's own bits added and its NOT bits cleared.
  // PUSHBUTTON starts from WS_CHILD, WS_VISIBLE and WS_TABSTOP, 0x50010000; NOT WS_TABSTOP takes
  // away 0x10000 and BS_FLAT adds 0x8000, which gives 0x50008000. A CONTROL statement gets only
  // WS_CHILD and WS_VISIBLE by default, so NOT WS_VISIBLE leaves 0x40000000.
  struct Case {
    std::string statement;
    uint32_t style;
    uint32_t exStyle;
    uint16_t classOrdinal;  // 0: the class is a text
    std::u16string classText;
  } cases[] = {
      {"LTEXT \"a\", 1, 0, 0, 10, 10", 0x50020000, 0, kStatic, u""},
      {"CTEXT \"a\", 1, 0, 0, 10, 10, SS_NOPREFIX", 0x50020081, 0, kStatic, u""},
      {"PUSHBUTTON \"a\", 1, 0, 0, 10, 10, NOT WS_TABSTOP | BS_FLAT", 0x50008000, 0, kButton, u""},
      {"DEFPUSHBUTTON \"a\", 1, 0, 0, 10, 10", 0x50010001, 0, kButton, u""},
      {"AUTORADIOBUTTON \"a\", 1, 0, 0, 10, 10, WS_GROUP", 0x50030009, 0, kButton, u""},
      {"GROUPBOX \"a\", 1, 0, 0, 10, 10", 0x50000007, 0, kButton, u""},
      {"EDITTEXT 1, 0, 0, 10, 10, ES_NUMBER, WS_EX_CLIENTEDGE", 0x50812000, 0x200, kEdit, u""},
      {"COMBOBOX 1, 0, 0, 10, 60, CBS_DROPDOWNLIST | WS_VSCROLL", 0x50210003, 0, kComboBox, u""},
      {"LISTBOX 1, 0, 0, 10, 60", 0x50800001, 0, kListBox, u""},
      {"SCROLLBAR 1, 0, 0, 10, 60, SBS_VERT", 0x50000001, 0, kScrollBar, u""},
      {"ICON \"MAIN\", 1, 5, 5", 0x50000003, 0, kStatic, u""},
      {"CONTROL \"x\", 1, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 10, 10, WS_EX_STATICEDGE", 0x50010003,
       0x20000, kButton, u""},
      {"CONTROL \"\", 1, \"SDKRadio\", NOT WS_VISIBLE, 0, 0, 10, 10", 0x40000000, 0, 0, u"SDKRadio"},
  };
  for (const Case& c : cases) {
    const zeftest::TemplateDialog dialog =
        OnlyDialog("1 DIALOGEX 0, 0, 100, 100\nBEGIN\n  " + c.statement + "\nEND\n");
    // Stops here when the count is wrong, because the next line indexes the first control.
    ASSERT_EQ(dialog.controls.size(), 1u) << c.statement;
    const zeftest::TemplateControl& control = dialog.controls[0];
    EXPECT_EQ(control.style, c.style) << c.statement;
    EXPECT_EQ(control.exStyle, c.exStyle) << c.statement;
    // A class is either an ordinal or a text. "Button" in a CONTROL statement must come out as the
    // ordinal 0x80 with an empty text, while SDKRadio stays a text with id 0.
    EXPECT_EQ(control.windowClass.ordinal, c.classOrdinal != 0) << c.statement;
    EXPECT_EQ(control.windowClass.id, c.classOrdinal) << c.statement;
    EXPECT_EQ(control.windowClass.text, c.classText) << c.statement;
  }
}

TEST_F(CompilerTest, DialogStylesFollowStyleCaptionAndFont) {
  // WS_CAPTION is 0xC00000 and contains the border bit, so adding it to 0x80880000 gives
  // 0x80C80000. In the last case NOT clears a bit set earlier in the same expression, and only
  // DS_MODALFRAME, 0x80, is left.
  struct Case {
    std::string options;
    uint32_t style;
  } cases[] = {
      {"", 0x80880000},                                    // WS_POPUP | WS_BORDER | WS_SYSMENU
      {"CAPTION \"Title\"\n", 0x80C80000},                 // ... and WS_CAPTION
      {"STYLE WS_CHILD\nCAPTION \"Title\"\n", 0x40000000}, // a STYLE is taken as written
      {"STYLE WS_CHILD\nFONT 8, \"Tahoma\"\n", 0x40000040},  // FONT adds DS_SETFONT
      {"STYLE DS_MODALFRAME | WS_POPUP | NOT WS_POPUP\n", 0x00000080},
  };
  for (const Case& c : cases) {
    const zeftest::TemplateDialog dialog = OnlyDialog("1 DIALOGEX 1, 2, 3, 4\n" + c.options + "BEGIN\nEND\n");
    EXPECT_EQ(dialog.style, c.style) << c.options;
    // Version 1 with signature 0xFFFF marks the extended template, the only layout the decoder
    // reads.
    EXPECT_EQ(dialog.version, 1);
    EXPECT_EQ(dialog.signature, 0xFFFF);
  }
  // A font without weight, italic and character set gets 0, 0 and DEFAULT_CHARSET.
  const zeftest::TemplateDialog font = OnlyDialog("1 DIALOG 0, 0, 10, 10\nFONT 9, \"Tahoma\"\nBEGIN\nEND\n");
  // This script says DIALOG, not DIALOGEX. The decoder still reads weight, italic and character
  // set, which only the extended layout has, so both statements must produce that layout.
  EXPECT_EQ(font.pointSize, 9);
  EXPECT_EQ(font.weight, 0);
  EXPECT_EQ(font.italic, 0);
  EXPECT_EQ(font.charset, 1);
  EXPECT_EQ(font.face, u"Tahoma");
}

TEST_F(CompilerTest, StringsFillBlocksOfSixteenPerLanguage) {
  const zefrc::CompileResult result = Compile(
      "STRINGTABLE\nBEGIN\n  0 \"zero\"\n  15 \"fifteen\"\n  16 \"sixteen \\x80\"\n  65535 \"last\"\nEND\n"
      "STRINGTABLE LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nBEGIN\n  15 \"f\\xfcnfzehn\"\nEND\n");
  // Strings 0 to 15 share block 1, 16 opens block 2, 65535 ends block 4096.
  struct Block {
    // A string's block is id / 16 + 1 and its index is id % 16: 65535 gives block 4096, index 15.
    uint16_t name;
    // String 15 exists in two languages. The German one gets a block 1 of its own and does not
    // join the English block.
    uint16_t language;
    std::map<int, std::u16string> strings;  // by index in the block
  } blocks[] = {
      {1, 0x0409, {{0, u"zero"}, {15, u"fifteen"}}},
      {2, 0x0409, {{0, u"sixteen \u20AC"}}},
      {4096, 0x0409, {{15, u"last"}}},
      {1, 0x0407, {{15, u"f\u00FCnfzehn"}}},
  };
  // Without this count an extra block would go unnoticed, since the loop looks only for the
  // expected ones.
  EXPECT_EQ(result.items.size(), std::size(blocks));
  for (const Block& expected : blocks) {
    const zefwin::ResourceItem* item = Find(result, RT_STRING, ResourceName::Id(expected.name), expected.language);
    ASSERT_NE(item, nullptr) << expected.name;
    zeftest::TemplateBytes in(item->data.data(), item->data.size());
    // A block always holds sixteen strings, each a 16-bit length in UTF-16 units followed by that
    // many units without a terminator. An unused index is a length of 0, which reads as an empty
    // text.
    for (int index = 0; index < 16; ++index) {
      const auto length = in.Take<uint16_t>();
      std::u16string text;
      for (uint16_t i = 0; i < length; ++i) text.push_back(in.Take<char16_t>());
      auto found = expected.strings.find(index);
      EXPECT_EQ(text, found == expected.strings.end() ? u"" : found->second) << expected.name << "/" << index;
    }
    // A block that is too short reads as zeros, which look like empty strings, so the failure flag
    // has to be checked as well.
    EXPECT_FALSE(in.Failed());
    EXPECT_EQ(in.Offset(), item->data.size()) << "block " << expected.name << " has bytes after its 16 strings";
  }
}

TEST_F(CompilerTest, PreprocessorChoosesTheLinesRead) {
  zefrc::PreprocessorOptions options;
  // Defined from outside the script, as an option; the last STRINGTABLE uses it as its string id.
  options.defines = {{"FROM_COMMAND_LINE", "7"}};
  const zefrc::CompileResult result = Compile(
      {{"main.rc",
        "#include \"ids.h\"\n"
        "#if defined(IDS_BASE) && !defined(NOT_DEFINED)\n"
        "STRINGTABLE BEGIN IDS_BASE + 1, \"chosen\" END\n"
        "#elif 1\n"
        "STRINGTABLE BEGIN 500, \"elif\" END\n"
        "#else\n"
        "this line is never read\n"
        "#endif\n"
        "#ifdef NOT_DEFINED\n"
        "STRINGTABLE BEGIN 501, \"ifdef\" END\n"
        "#endif\n"
        "#undef IDS_BASE\n"
        "#ifndef IDS_BASE\n"
        "STRINGTABLE BEGIN FROM_COMMAND_LINE, \"command line\" END\n"
        "#endif\n"},
       // Only the directives of a C header count.
       {"ids.h", "#pragma once\ntypedef struct { int x; } NotForTheCompiler;\n#define IDS_BASE (IDS_ROOT * 2)\n"
                 "#define IDS_ROOT 100 /* a comment */\n"}},
      options);
  // IDS_BASE is written before IDS_ROOT is defined and still works, because macros expand where
  // they are used: (100 * 2) + 1 is 201, which falls in block 13.
  const zefwin::ResourceItem* first = Find(result, RT_STRING, ResourceName::Id(201 / 16 + 1));
  // The command line value 7 is below 16, hence block 1.
  const zefwin::ResourceItem* second = Find(result, RT_STRING, ResourceName::Id(1));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The skipped branches would have put strings 500 and 501 in block 32, making a third item.
  EXPECT_EQ(result.items.size(), 2u);
  // The result also lists the files read through #include.
  EXPECT_TRUE(result.files.count(root_.HostPath("ids.h")));
}

TEST_F(CompilerTest, ResourceNamesAreUpperCaseTextsOrIds) {
  const zefrc::CompileResult result = Compile(
      "#define IDD_NUMBERED 42\n"
      "ppg_about DIALOG 0, 0, 1, 1 BEGIN END\n"
      "\"Quoted Name\" DIALOG 0, 0, 1, 1 BEGIN END\n"
      "IDD_NUMBERED DIALOG 0, 0, 1, 1 BEGIN END\n");
  // An unquoted name that is no macro becomes a text in upper case, and so does a quoted one,
  // which may contain a space. IDD_NUMBERED expands to a number first and becomes an id.
  EXPECT_NE(Find(result, RT_DIALOG, ResourceName::Text("PPG_ABOUT")), nullptr);
  EXPECT_NE(Find(result, RT_DIALOG, ResourceName::Text("QUOTED NAME")), nullptr);
  EXPECT_NE(Find(result, RT_DIALOG, ResourceName::Id(42)), nullptr);
  EXPECT_EQ(result.items.size(), 3u);
}

TEST_F(CompilerTest, VersionValuesKeepTheirTypes) {
  const zefrc::CompileResult result = Compile(
      "1 VERSIONINFO\nFILEVERSION 1, 2, 3, 4\nBEGIN\n"
      "  BLOCK \"StringFileInfo\" BEGIN BLOCK \"040904b0\" BEGIN\n"
      "    VALUE \"Comments\", \"joined \", \"texts\\0\"\n"
      "  END END\n"
      "  BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200, 7L END\n"
      "END\n");
  const zefwin::ResourceItem* item = Find(result, RT_VERSION, ResourceName::Id(1));
  ASSERT_NE(item, nullptr);
  const uint8_t* block = item->data.data();
  // The keys here differ in case from the script, "040904B0" for "040904b0" and "comments" for
  // "Comments", so the lookup must ignore case.
  const auto comments = zefwin::FindVersionValue(block, item->data.size(), {u"StringFileInfo", u"040904B0", u"comments"});
  ASSERT_TRUE(comments);
  EXPECT_TRUE(comments->text);
  // Offsets count from the start of the block and sizes are in bytes, hence the division by 2. The
  // two texts are joined, and the \0 written in the script serves as the terminator with no second
  // one added: 13 units, 26 bytes.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + comments->offset), comments->size / 2),
            std::u16string(u"joined texts") + u'\0');
  const auto translation = zefwin::FindVersionValue(block, item->data.size(), {u"VarFileInfo", u"Translation"});
  ASSERT_TRUE(translation);
  EXPECT_FALSE(translation->text);
  // Plain numbers take two bytes, low byte first, so 1200 (0x4B0) is B0 04. The L suffix makes 7
  // take four bytes.
  const std::vector<uint8_t> expected = {0x09, 0x04, 0xB0, 0x04, 0x07, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(block + translation->offset, block + translation->offset + translation->size),
            expected);
}

}  // namespace
