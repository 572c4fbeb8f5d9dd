/*
 * Reads a script with the files it includes and appends one flat run of tokens in which macros are
 * replaced. RunFile joins continued lines, strips comments and passes a line to Directive when it
 * starts with #, or else through TokenizeLine and Expand to the output. Include calls RunFile
 * again for the file it finds. macros_ and filesRead_ belong to the object, so a #define holds
 * from its line on, in later files too; the stack of conditionals belongs to one file, which must
 * close what it opened.
 */
#include "rc/preprocessor.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rc/cursor.h"
#include "rc/expression.h"

namespace zefrc {
namespace {

// The script itself has depth 0, so 16 levels below it are allowed. The limit also ends a file
// that keeps including itself.
constexpr int kMaxIncludeDepth = 16;

// Headers whose names the compiler knows already.
constexpr const char* kSystemHeaders[] = {"windows.h", "winres.h", "winresrc.h", "winuser.h",
                                          "winver.h",  "commctrl.h", "dlgs.h"};

// Compares the last part of the path alone, so a folder in front of the name makes no difference.
bool IsSystemHeader(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  for (const char* header : kSystemHeaders) {
    if (SameWord(base, header)) return true;
  }
  return false;
}

bool IsCHeader(const std::string& path) {
  const std::string extension = std::filesystem::path(path).extension().string();
  return SameWord(extension, ".h") || SameWord(extension, ".hpp") || SameWord(extension, ".c");
}

std::string Trim(std::string_view text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

// Splits "word rest" after the leading identifier.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
  // Without a leading identifier the first part is empty, which callers test for. The rest comes
  // back trimmed, so whether a space followed the name can only be seen in the original text.
  size_t end = 0;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
  return {text.substr(0, end), Trim(std::string_view(text).substr(end))};
}

// The lines of a file with continuation lines joined; each keeps the number
// of its first physical line.
std::vector<std::pair<int, std::string>> ReadLines(std::istream& in) {
  std::vector<std::pair<int, std::string>> lines;
  std::string physical, logical;
  int number = 0, first = 0;
  while (std::getline(in, physical)) {
    ++number;
    // Files are opened as binary, so the carriage return of a CRLF ending is still there; it has
    // to go before the test for a trailing backslash.
    if (!physical.empty() && physical.back() == '\r') physical.pop_back();
    if (logical.empty()) first = number;
    if (!physical.empty() && physical.back() == '\\') {
      physical.pop_back();
      logical += physical;
      continue;
    }
    logical += physical;
    lines.emplace_back(first, std::move(logical));
    // A moved-from string has no specified content, and the test for an empty `logical` above
    // relies on it being empty.
    logical.clear();
  }
  // Keeps the text of a file whose last line ends in a backslash.
  if (!logical.empty()) lines.emplace_back(first, std::move(logical));
  return lines;
}

}  // namespace

Preprocessor::Preprocessor(const PreprocessorOptions& options) : includeDirs_(options.includeDirs) {
  // Command-line macros are stored as if defined before the first line. When a name is given
  // twice, the last value stays.
  for (const auto& [name, value] : options.defines) macros_[name] = Macro{value, SourcePos{"<command line>", 0}};
}

void Preprocessor::Run(const std::string& path, std::vector<Token>& out) {
  // No file includes the script, so a failure to open it is reported at the script's own path.
  RunFile(path, SourcePos{path, 0}, false, 0, out);
}

void Preprocessor::RunFile(const std::string& path, const SourcePos& includedFrom, bool headerOnly, int depth,
                           std::vector<Token>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(includedFrom, "cannot open '" + path + "'");
  // Recorded only once the file is open, so names that could not be read do not get into the list.
  filesRead_.insert(path);
  FileState file{path, headerOnly, depth, {}};
  bool inComment = false;
  for (auto& [number, text] : ReadLines(in)) {
    const SourcePos pos{path, number};
    // Comments go before the test for #, so a directive inside a block comment has no effect.
    // `inComment` lives as long as the file does and is not passed on to included files.
    const std::string line = Trim(StripComments(text, inComment));
    if (!line.empty() && line[0] == '#') {
      // Directives are handled in skipped regions as well, since nested #if and #endif must still
      // be paired there.
      Directive(file, Trim(std::string_view(line).substr(1)), pos, out);
      continue;
    }
    const bool active = file.conditionals.empty() || file.conditionals.back().active;
    if (!active || headerOnly || line.empty()) continue;
    std::set<std::string> hidden;
    Expand(TokenizeLine(line, pos), out, hidden);
  }
  // Names the innermost conditional still open.
  if (!file.conditionals.empty()) throw ScriptError(file.conditionals.back().pos, "#if without #endif");
}

void Preprocessor::Directive(FileState& file, const std::string& line, const SourcePos& pos,
                             std::vector<Token>& out) {
  const auto [name, rest] = SplitWord(line);
  std::vector<Conditional>& stack = file.conditionals;
  const bool active = stack.empty() || stack.back().active;

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    Conditional conditional;
    // Remembers whether the surrounding text is being read; without it an #else inside a skipped
    // region would switch reading on again.
    conditional.parentActive = active;
    conditional.pos = pos;
    if (active) {
      if (name == "if") {
        conditional.active = Condition(rest, pos);
      } else {
        const std::string macro = SplitWord(rest).first;
        if (macro.empty()) throw ScriptError(pos, "#" + name + " without a name");
        conditional.active = macros_.count(macro) == (name == "ifdef" ? 1u : 0u);
      }
    } else {
      // Pushed although it is skipped, so that its #endif does not close the outer conditional.
      // Its condition is not evaluated.
      conditional.active = false;
    }
    conditional.taken = conditional.active;
    stack.push_back(conditional);
    return;
  }
  if (name == "elif" || name == "else" || name == "endif") {
    if (stack.empty()) throw ScriptError(pos, "#" + name + " without #if");
    Conditional& top = stack.back();
    if (name == "endif") {
      stack.pop_back();
      return;
    }
    if (top.sawElse) throw ScriptError(pos, "#" + name + " after #else");
    top.sawElse = name == "else";
    // The order of the tests matters: Condition, which can throw, runs only when the branch could
    // still be taken. After #if 1, `taken` is true, so a following #elif is not evaluated and
    // #else is skipped.
    const bool take = top.parentActive && !top.taken && (name == "else" || Condition(rest, pos));
    top.active = take;
    top.taken = top.taken || take;
    return;
  }
  // From here on directives count only in text that is being read; a skipped #error or unknown
  // directive does nothing.
  if (!active) return;

  if (name == "include") {
    Include(file, rest, pos, out);
  } else if (name == "define") {
    Define(rest, pos);
  } else if (name == "undef") {
    macros_.erase(SplitWord(rest).first);
  } else if (name == "pragma") {
    // Code page and other pragmas change nothing here.
  } else if (name == "error") {
    throw ScriptError(pos, "#error " + rest);
  } else {
    throw ScriptError(pos, "unknown directive #" + (name.empty() ? line : name));
  }
}

void Preprocessor::Include(const FileState& file, const std::string& rest, const SourcePos& pos,
                           std::vector<Token>& out) {
  // The length test comes first: it makes rest[0] valid and stops a lone quote from passing as
  // both the opening and the closing one.
  if (rest.size() < 2 || !((rest[0] == '"' && rest.back() == '"') || (rest[0] == '<' && rest.back() == '>'))) {
    throw ScriptError(pos, "#include expects \"file\" or <file>");
  }
  const std::string name = rest.substr(1, rest.size() - 2);
  std::vector<std::filesystem::path> folders;
  if (rest[0] == '"') folders.push_back(std::filesystem::path(file.path).parent_path());
  for (const std::string& folder : includeDirs_) folders.emplace_back(folder);
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path candidate = folder / name;
    if (!std::filesystem::is_regular_file(candidate)) continue;
    if (file.depth + 1 > kMaxIncludeDepth) throw ScriptError(pos, "#include nested too deeply");
    // Normalised, so that sub/../ids.h and ids.h give the same entry in filesRead_.
    const std::string path = candidate.lexically_normal().string();
    // Header mode is inherited: whatever a C header includes adds directives but no tokens,
    // whatever its extension.
    RunFile(path, pos, file.headerOnly || IsCHeader(path), file.depth + 1, out);
    return;
  }
  // Asked only after the search failed, so a real file of that name in one of the folders is read
  // instead of being skipped.
  if (IsSystemHeader(name)) return;
  throw ScriptError(pos, "cannot find include file '" + name + "'");
}

void Preprocessor::Define(const std::string& rest, const SourcePos& pos) {
  const auto [name, body] = SplitWord(rest);
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
    throw ScriptError(pos, "#define without a name");
  }
  // The body is kept as text and split at each use, so macros named in it take the value they have
  // at that point, not the one they had here.
  Macro macro{body, pos};
  // "NAME(" right after the name makes a function-like macro.
  macro.functionLike = rest.size() > name.size() && rest[name.size()] == '(';
  // A second #define of a name replaces the first. Function-like macros are stored too and refused
  // only when Expand meets their name, so a header may define them as long as they are not used.
  macros_[name] = macro;
}

bool Preprocessor::Condition(const std::string& expression, const SourcePos& pos) const {
  // "defined NAME" and "defined(NAME)" are replaced before macros expand.
  std::vector<Token> raw = TokenizeLine(expression, pos), replaced;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].kind != TokenKind::kIdentifier || raw[i].text != "defined") {
      replaced.push_back(raw[i]);
      continue;
    }
    const bool parenthesised = i + 1 < raw.size() && raw[i + 1].text == "(";
    // For defined(X) with `defined` at index 0, the name is at 2 and `i` ends at 3, the closing
    // parenthesis; the loop then goes on at 4. Without parentheses the name is at 1 and `i` ends
    // there.
    const size_t nameAt = i + (parenthesised ? 2 : 1);
    if (nameAt >= raw.size() || raw[nameAt].kind != TokenKind::kIdentifier ||
        (parenthesised && (nameAt + 1 >= raw.size() || raw[nameAt + 1].text != ")"))) {
      throw ScriptError(pos, "malformed 'defined'");
    }
    Token value;
    value.kind = TokenKind::kNumber;
    value.number = macros_.count(raw[nameAt].text) ? 1 : 0;
    value.pos = pos;
    replaced.push_back(value);
    i = nameAt + (parenthesised ? 1 : 0);
  }
  std::vector<Token> expanded;
  std::set<std::string> hidden;
  Expand(replaced, expanded, hidden);
  if (expanded.empty()) throw ScriptError(pos, "#if without an expression");
  TokenCursor cursor(expanded);
  // Names left after expansion count as 0, as in C.
  Expression parser(cursor, [](const std::string&) { return std::optional<uint32_t>(0); });
  const uint32_t value = parser.Value();
  // The expression must use up the tokens; #if 1 2 is an error.
  if (!cursor.AtEnd()) cursor.Fail("unexpected text in #if");
  return value != 0;
}

void Preprocessor::Expand(const std::vector<Token>& in, std::vector<Token>& out,
                          std::set<std::string>& hidden) const {
  for (const Token& token : in) {
    auto found = token.kind == TokenKind::kIdentifier ? macros_.find(token.text) : macros_.end();
    // `hidden` holds the macros being expanded right now and so ends recursion. With A defined as
    // B and B as A, the name A becomes B, then A again, which is hidden by now and is put out as
    // it is.
    if (found == macros_.end() || hidden.count(token.text)) {
      out.push_back(token);
      continue;
    }
    if (found->second.functionLike) throw ScriptError(token.pos, "function-like macro '" + token.text + "' is not supported");
    // The expansion takes the place, and so the position, of the name.
    std::vector<Token> body = TokenizeLine(found->second.body, token.pos);
    hidden.insert(token.text);
    Expand(body, out, hidden);
    // Taken out again after its body, so that a second use of the name on the same line expands
    // too.
    hidden.erase(token.text);
  }
}

}  // namespace zefrc
