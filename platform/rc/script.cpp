/*
 * Parses the preprocessed tokens statement by statement and stores the results in a ResourceSet.
 * Run repeats Statement, which handles LANGUAGE and STRINGTABLE and leaves the rest to Resource,
 * where the word after the name decides how the statement goes on. The methods share one cursor,
 * so each must leave it just after what it read. language_ carries over from statement to
 * statement.
 */
#include "rc/script.h"

#include <filesystem>

#include "rc/cursor.h"
#include "rc/dialog.h"
#include "rc/fields.h"
#include "rc/images.h"
#include "rc/version_info.h"
#include "win32/resource.h"

namespace zefrc {
namespace {

constexpr uint16_t kDefaultLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

class ScriptParser {
 public:
  ScriptParser(const std::vector<Token>& tokens, ResourceSet& set) : cursor_(tokens), set_(set) {}

  void Run() {
    while (!cursor_.AtEnd()) Statement();
  }

 private:
  void Statement() {
    if (cursor_.TakeKeyword("LANGUAGE")) {
      language_ = ReadLanguage(cursor_);
    } else if (cursor_.TakeKeyword("STRINGTABLE")) {
      StringTable();
    } else {
      Resource();
    }
  }

  void Resource() {
    // Taken before the name is read, so that later errors point to the start of the statement.
    const SourcePos pos = cursor_.Peek().pos;
    const zefwin::ResourceName name = ReadResourceName(cursor_);
    if (cursor_.TakeKeyword("DIALOGEX")) {
      Dialog(name, true, pos);
    } else if (cursor_.TakeKeyword("DIALOG")) {
      Dialog(name, false, pos);
    } else if (cursor_.TakeKeyword("BITMAP")) {
      const std::string path = FileName();
      set_.Add({zefwin::ResourceName::Of(RT_BITMAP), name, language_, ReadBitmapFile(path, pos)}, pos);
      set_.Depend(path);
    } else if (cursor_.IsKeyword("CURSOR") || cursor_.IsKeyword("ICON")) {
      // Noted before Next moves past the word, since both kinds go through the same call.
      const bool cursor = cursor_.IsKeyword("CURSOR");
      cursor_.Next();
      AddIconFile(set_, FileName(), cursor, name, language_, pos);
    } else if (cursor_.TakeKeyword("VERSIONINFO")) {
      set_.Add({zefwin::ResourceName::Of(RT_VERSION), name, language_, ParseVersionInfo(cursor_)}, pos);
    } else {
      cursor_.Fail("unknown resource type");
    }
  }

  void Dialog(const zefwin::ResourceName& name, bool extended, const SourcePos& pos) {
    ParsedDialog parsed = ParseDialog(cursor_, extended);
    // A LANGUAGE option inside the dialog wins for this dialog; language_ stays as it was for the
    // next resource.
    set_.Add({zefwin::ResourceName::Of(RT_DIALOG), name, parsed.language.value_or(language_),
              WriteDialogTemplate(parsed.dialog)},
             pos);
  }

  // A quoted file name after optional memory flags, relative to the script
  // that names it.
  std::string FileName() {
    while (TakeMemoryFlag(cursor_)) {
    }
    // Must be read before ExpectString takes the token, because the folder comes from that token's
    // position. A script res/a.rc that names "x.bmp" gets res/x.bmp. When a macro supplies the
    // name, the folder is that of the file using the macro.
    const std::string folder = std::filesystem::path(cursor_.Peek().pos.file).parent_path().string();
    const std::filesystem::path name = cursor_.ExpectString("the file name");
    return (name.is_absolute() ? name : std::filesystem::path(folder) / name).lexically_normal().string();
  }

  void StringTable() {
    // A copy, so that a LANGUAGE option before BEGIN applies to this table alone.
    uint16_t language = language_;
    while (!cursor_.IsKeyword("BEGIN") && !cursor_.IsPunct("{")) {
      if (cursor_.TakeKeyword("LANGUAGE")) {
        language = ReadLanguage(cursor_);
      } else if (cursor_.TakeKeyword("CHARACTERISTICS") || cursor_.TakeKeyword("VERSION")) {
        // The number is read to get past it, and its value is dropped.
        ReadNumber(cursor_);
      } else if (!TakeMemoryFlag(cursor_)) {
        cursor_.Fail("unknown STRINGTABLE statement");
      }
    }
    cursor_.ExpectBegin();
    while (!cursor_.TakeEnd()) {
      // Reports a table whose tokens run out before END.
      if (cursor_.AtEnd()) cursor_.Fail("expected END");
      const SourcePos pos = cursor_.Peek().pos;
      const uint32_t id = ReadNumber(cursor_);
      // The result is ignored, as the comma between id and string is optional.
      cursor_.TakePunct(",");
      set_.Strings().Add(language, id, cursor_.ExpectString("the string"), pos);
    }
  }

  TokenCursor cursor_;
  ResourceSet& set_;
  uint16_t language_ = kDefaultLanguage;
};

}  // namespace

void ParseScript(const std::vector<Token>& tokens, ResourceSet& set) { ScriptParser(tokens, set).Run(); }

}  // namespace zefrc
