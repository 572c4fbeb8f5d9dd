// The help viewer. There is nothing to show here: it records the help file
// it was asked for (everything after its first argument, joined with
// blanks) as one line of the help record under the root, and ends.
#include <fstream>
#include <string>

#include "netsrv/help_record.h"

int main(int argc, char** argv) {
  std::string file;
  for (int k = 2; k < argc; ++k) {
    if (k > 2) file += ' ';
    file += argv[k];
  }
  std::ofstream record(zefnetsrv::HelpRecordPath(), std::ios::app);
  record << file << '\n';
  return record ? 0 : 1;
}
