// The names of the files a scan writes: a pattern such as
// "out/page-%04d-%s.tif" with the page number (%d, with an optional 0 flag
// and width) and the side ("front" or "back", %s). The pattern is checked
// once, and the names are built from its pieces without a format string,
// so that nothing in it can read what is not there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zefhost {

enum class Side { Front, Back };

const char* NameOf(Side side);

class OutputNames {
 public:
  // HostError unless the pattern holds exactly one page number and exactly
  // one side, and every other '%' is "%%".
  explicit OutputNames(std::string_view pattern);

  std::string For(uint32_t page, Side side) const;

 private:
  struct Piece {
    enum class Kind { Text, Page, Side } kind;
    std::string text;
    bool zeroPad = false;
    int width = 0;
  };

  std::vector<Piece> pieces_;
};

}  // namespace zefhost
