/*
 * Compiles scripts in the order given into one shared ResourceSet, each preprocessed into tokens
 * and then parsed. The result holds the set's items and the files that the preprocessors and the
 * set report.
 */
#include "rc/compiler.h"

#include "rc/resource_set.h"
#include "rc/script.h"

namespace zefrc {

CompileResult CompileScripts(const std::vector<std::string>& scripts, const PreprocessorOptions& options) {
  ResourceSet set;
  CompileResult result;
  for (const std::string& script : scripts) {
    // Each script starts with only the command line's macros.
    Preprocessor preprocessor(options);
    std::vector<Token> tokens;
    preprocessor.Run(script, tokens);
    ParseScript(tokens, set);
    result.files.insert(preprocessor.FilesRead().begin(), preprocessor.FilesRead().end());
  }
  result.items = set.Items();
  result.files.insert(set.Files().begin(), set.Files().end());
  return result;
}

}  // namespace zefrc
