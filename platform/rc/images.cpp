/*
 * Turns image files into resource bytes. ReadBitmapFile returns the DIB of one file, while
 * AddIconFile has ReadIconImages split an icon or cursor file into images, stores each in the set
 * under a fresh id and builds the directory that refers to those ids. Files are read whole, and
 * one that cannot be opened or fails the format checks throws a ScriptError at the given position.
 */
#include "rc/images.h"

#include <fstream>
#include <iterator>

#include "win32/bytes.h"
#include "win32/resource.h"

namespace zefrc {
namespace {

constexpr size_t kFileHeaderSize = 14;    // BITMAPFILEHEADER
constexpr size_t kCoreHeaderSize = 12;    // the smallest DIB header
constexpr size_t kInfoHeaderSize = 40;    // BITMAPINFOHEADER
constexpr size_t kIconDirSize = 6;
constexpr size_t kIconFileEntrySize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kCursorType = 2;

std::vector<uint8_t> ReadWholeFile(const std::string& path, const SourcePos& pos) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScriptError(pos, "cannot open '" + path + "'");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Planes and hot spot are kept apart although they share the same bytes of a file entry, because a
// cursor needs both: the hot spot from the entry, planes and depth from the image header.
struct IconImage {
  uint8_t width = 0, height = 0, colors = 0;
  uint16_t planes = 0, bitCount = 0;  // of an icon entry
  uint16_t hotX = 0, hotY = 0;        // the same fields of a cursor entry
  std::vector<uint8_t> bytes;
};

std::vector<IconImage> ReadIconImages(const std::string& path, bool cursor, const SourcePos& pos) {
  const std::vector<uint8_t> file = ReadWholeFile(path, pos);
  const zefwin::ByteReader reader(file.data(), file.size());
  // Starting values that the check below refuses, so a file too short to supply them does not
  // pass.
  uint16_t reserved = 1, type = 0, count = 0;
  reader.U16(0, reserved);
  reader.U16(2, type);
  reader.U16(4, count);
  const uint16_t expected = cursor ? kCursorType : kIconType;
  // Has covers the whole entry table, so the reads in the loop need no checks of their own. With 2
  // images the table takes bytes 6 to 37.
  if (reserved != 0 || type != expected || count == 0 || !reader.Has(kIconDirSize, count * kIconFileEntrySize)) {
    throw ScriptError(pos, "'" + path + "' is not " + (cursor ? "a cursor" : "an icon") + " file");
  }
  std::vector<IconImage> images;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = kIconDirSize + i * kIconFileEntrySize;
    IconImage image;
    uint16_t first = 0, second = 0;
    uint32_t size = 0, offset = 0;
    reader.U8(at, image.width);
    reader.U8(at + 1, image.height);
    reader.U8(at + 2, image.colors);
    reader.U16(at + 4, first);
    reader.U16(at + 6, second);
    reader.U32(at + 8, size);
    reader.U32(at + 12, offset);
    if (!size || !reader.Has(offset, size)) throw ScriptError(pos, "'" + path + "' has an image outside the file");
    (cursor ? image.hotX : image.planes) = first;
    (cursor ? image.hotY : image.bitCount) = second;
    image.bytes.assign(file.begin() + offset, file.begin() + offset + size);
    // Planes and depth come from the image's own header where it has one.
    const zefwin::ByteReader header(image.bytes.data(), image.bytes.size());
    uint32_t headerSize = 0;
    if (header.U32(0, headerSize) && headerSize >= kInfoHeaderSize && header.Has(0, kInfoHeaderSize)) {
      header.U16(12, image.planes);
      header.U16(14, image.bitCount);
    }
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

std::vector<uint8_t> ReadBitmapFile(const std::string& path, const SourcePos& pos) {
  std::vector<uint8_t> file = ReadWholeFile(path, pos);
  const zefwin::ByteReader reader(file.data(), file.size());
  uint32_t headerSize = 0;
  // The length test comes first, as file[0] and file[1] need the bytes to exist; 26 bytes is the
  // least that passes.
  if (file.size() < kFileHeaderSize + kCoreHeaderSize || file[0] != 'B' || file[1] != 'M' ||
      !reader.U32(kFileHeaderSize, headerSize) || headerSize < kCoreHeaderSize ||
      !reader.Has(kFileHeaderSize, headerSize)) {
    throw ScriptError(pos, "'" + path + "' is not a bitmap file");
  }
  file.erase(file.begin(), file.begin() + kFileHeaderSize);
  return file;
}

void AddIconFile(ResourceSet& set, const std::string& path, bool cursor, const zefwin::ResourceName& name,
                 uint16_t language, const SourcePos& pos) {
  // A malformed file throws here, before anything is added to the set.
  const std::vector<IconImage> images = ReadIconImages(path, cursor, pos);
  set.Depend(path);
  zefwin::ByteWriter group;
  group.U16(0);
  group.U16(cursor ? kCursorType : kIconType);
  group.U16(static_cast<uint16_t>(images.size()));
  for (const IconImage& image : images) {
    // The id is what ties a directory entry to its image: it goes into the group and names the
    // resource added below.
    const uint16_t id = cursor ? set.NextCursorId(pos) : set.NextIconId(pos);
    zefwin::ByteWriter data;
    if (cursor) {
      data.U16(image.hotX);
      data.U16(image.hotY);
    }
    data.Bytes(image.bytes);
    if (cursor) {
      group.U16(image.width);
      group.U16(static_cast<uint16_t>(image.height * 2));
    } else {
      group.U8(image.width);
      group.U8(image.height);
      group.U8(image.colors);
      group.U8(0);
    }
    group.U16(image.planes);
    group.U16(image.bitCount);
    // Size must be read before Take hands the bytes over. For a cursor it includes the 4 hot spot
    // bytes, so a 300-byte image counts 304.
    group.U32(static_cast<uint32_t>(data.Size()));
    group.U16(id);
    set.Add({zefwin::ResourceName::Of(cursor ? RT_CURSOR : RT_ICON), zefwin::ResourceName::Id(id), language,
             data.Take()},
            pos);
  }
  set.Add({zefwin::ResourceName::Of(cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON), name, language, group.Take()}, pos);
}

}  // namespace zefrc
