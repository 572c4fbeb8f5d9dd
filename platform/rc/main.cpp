// zefrc: compiles resource scripts into a module's resource table.
//
//   zefrc -o OUTPUT [-d DEPFILE] [-I FOLDER]... [-D NAME[=VALUE]]... SCRIPT...
//
// OUTPUT receives the table; DEPFILE, for the build, names every file read.
// A fault is reported as "file:line: error: message" and exits with 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "rc/compiler.h"
#include "rc/diagnostic.h"

namespace {

int Usage() {
  std::cerr << "usage: zefrc -o OUTPUT [-d DEPFILE] [-I FOLDER]... [-D NAME[=VALUE]]... SCRIPT...\n";
  return 2;
}

// Make's escaping of a file name in a rule.
std::string DepfileName(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ' || c == '#') escaped.push_back('\\');
    if (c == '$') escaped.push_back('$');
    escaped.push_back(c);
  }
  return escaped;
}

// Writes next to `path` and renames, so that a failed run leaves no half file.
bool WriteFile(const std::string& path, const std::string& contents) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, depfile;
  std::vector<std::string> scripts;
  zefrc::PreprocessorOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (arg == "-o") {
      output = value();
    } else if (arg == "-d") {
      depfile = value();
    } else if (arg == "-I") {
      options.includeDirs.push_back(value());
    } else if (arg == "-D") {
      const std::string define = value();
      const size_t equals = define.find('=');
      options.defines.emplace_back(define.substr(0, equals),
                                   equals == std::string::npos ? "1" : define.substr(equals + 1));
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      scripts.push_back(arg);
    }
  }
  if (output.empty() || scripts.empty()) return Usage();

  try {
    const zefrc::CompileResult result = zefrc::CompileScripts(scripts, options);
    const std::vector<uint8_t> table = zefwin::WriteResourceTable(result.items);
    if (!WriteFile(output, std::string(table.begin(), table.end()))) {
      std::cerr << "zefrc: cannot write " << output << "\n";
      return 1;
    }
    if (!depfile.empty()) {
      std::string rule = DepfileName(output) + ":";
      for (const std::string& file : result.files) rule += " \\\n  " + DepfileName(file);
      if (!WriteFile(depfile, rule + "\n")) {
        std::cerr << "zefrc: cannot write " << depfile << "\n";
        return 1;
      }
    }
  } catch (const zefrc::ScriptError& error) {
    std::cerr << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "zefrc: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
