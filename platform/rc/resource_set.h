// Everything the scripts of one module define, collected while they are
// parsed: the resources, the string table, the ids given to the single
// images of icons and cursors, and the files read.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "rc/diagnostic.h"
#include "rc/string_table.h"
#include "win32/resource_table.h"

namespace zefrc {

class ResourceSet {
 public:
  // Throws when a resource of that type, name and language exists already.
  void Add(zefwin::ResourceItem item, const SourcePos& pos);
  StringTable& Strings() { return strings_; }
  // Icon and cursor images are numbered 1, 2, ... each kind on its own.
  uint16_t NextIconId(const SourcePos& pos) { return Next(nextIcon_, pos); }
  uint16_t NextCursorId(const SourcePos& pos) { return Next(nextCursor_, pos); }
  // A data file a statement read, for the build's dependencies.
  void Depend(const std::string& path) { files_.insert(path); }

  // The resources, string blocks included.
  std::vector<zefwin::ResourceItem> Items() const;
  const std::set<std::string>& Files() const { return files_; }

 private:
  static uint16_t Next(uint32_t& counter, const SourcePos& pos);

  std::vector<zefwin::ResourceItem> items_;
  StringTable strings_;
  uint32_t nextIcon_ = 1;
  uint32_t nextCursor_ = 1;
  std::set<std::string> files_;
};

}  // namespace zefrc
