// Errors of the resource compiler. Each names the file and line it is about;
// the compiler stops at the first one.
#pragma once

#include <stdexcept>
#include <string>

namespace zefrc {

struct SourcePos {
  std::string file;
  int line = 0;
};

class ScriptError : public std::runtime_error {
 public:
  // what() reads "file:line: error: message".
  ScriptError(const SourcePos& pos, const std::string& message)
      : std::runtime_error(pos.file + ":" + std::to_string(pos.line) + ": error: " + message), pos_(pos) {}
  const SourcePos& Pos() const { return pos_; }

 private:
  SourcePos pos_;
};

}  // namespace zefrc
