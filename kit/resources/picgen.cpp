// picgen PICTURE OUTPUT: turns a picture text into a .bmp or .cur file, by
// the output's extension. Run by the build for the kit's resources.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: picgen PICTURE OUTPUT.bmp|OUTPUT.cur\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<lk::Picture> picture = lk::ParsePicture(text.str(), error);
  std::optional<std::vector<uint8_t>> bytes;
  if (picture) {
    const bool cursor = output.size() > 4 && output.compare(output.size() - 4, 4, ".cur") == 0;
    bytes = cursor ? lk::CursorFile(*picture, error) : lk::BitmapFile(*picture, error);
  }
  if (!bytes) {
    std::cerr << input << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (!out) {
    std::cerr << output << ": cannot be written\n";
    return 1;
  }
  return 0;
}
