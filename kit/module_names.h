// Names of the module ids that the host gives the modules of its chain (with
// ZEF_DRV_SET_ERROR), for the error texts that name the module that raised an
// error. The known ids are
//   1 "KRV400"    the scanner driver module
//   2 "LK1"       the kit runtime
//   3 "FROMZEFM", 4 "ZEFFPACK", 5 "ZEFMOVRA", 6 "ZEFROT"   the kit's image
//     elements (elements.h)
// and a host (or a test) sets the names of the ids it gives out itself.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace lk {

class ModuleNames {
 public:
  static ModuleNames& Instance();

  // The name of id; empty when the id is not known.
  std::string Find(long id) const;
  // Names id; a null name forgets it.
  void Set(long id, const char* name);

 private:
  ModuleNames();

  // Hosts and stage threads ask at the same time; every access is locked.
  mutable std::mutex lock_;
  std::map<long, std::string> names_;
};

}  // namespace lk
