// The preprocessor of resource scripts: #include of scripts and of headers
// with #define ids, object-like #define and #undef, and #if / #ifdef /
// #ifndef / #elif / #else / #endif. Of an included C header (.h, .hpp, .c)
// only the directives count, as its other lines are C. #pragma lines are
// ignored; an #include of a system header that is not on the include path
// is skipped, since the names it would define are built in
// (rc/constants.h).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rc/lexer.h"

namespace zefrc {

struct PreprocessorOptions {
  std::vector<std::string> includeDirs;
  std::vector<std::pair<std::string, std::string>> defines;  // name, value
};

class Preprocessor {
 public:
  explicit Preprocessor(const PreprocessorOptions& options);

  // Appends the tokens of the script at `path` and of what it includes, with
  // every macro expanded.
  void Run(const std::string& path, std::vector<Token>& out);
  // Every file read so far.
  const std::set<std::string>& FilesRead() const { return filesRead_; }

 private:
  struct Macro {
    std::string body;
    SourcePos pos;
    bool functionLike = false;
  };
  struct Conditional {
    bool parentActive = true;
    bool active = true;  // the current branch is being read
    bool taken = false;  // a branch of this conditional was taken
    bool sawElse = false;
    SourcePos pos;
  };
  struct FileState {
    std::string path;
    bool headerOnly = false;
    int depth = 0;
    std::vector<Conditional> conditionals;
  };

  void RunFile(const std::string& path, const SourcePos& includedFrom, bool headerOnly, int depth,
               std::vector<Token>& out);
  void Directive(FileState& file, const std::string& line, const SourcePos& pos, std::vector<Token>& out);
  void Include(const FileState& file, const std::string& rest, const SourcePos& pos, std::vector<Token>& out);
  void Define(const std::string& rest, const SourcePos& pos);
  bool Condition(const std::string& expression, const SourcePos& pos) const;
  void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& hidden) const;

  std::vector<std::string> includeDirs_;
  std::map<std::string, Macro> macros_;
  std::set<std::string> filesRead_;
};

}  // namespace zefrc
