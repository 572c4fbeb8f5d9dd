// One whole section of a settings file held in memory: the writer gathers
// "key=value" entries and writes them as one section, replacing every
// earlier key of it; the reader reads one section and answers lookups. Tag
// persistence and presets stand on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SDKIniSectionWriterC {
 public:
  // An empty list in a zero-filled buffer of this many bytes.
  static constexpr uint32_t kInitialCapacity = 8192;

  SDKIniSectionWriterC();

  // Appends key, "=" and value, each entry ended by a zero byte; the buffer
  // doubles until the entry fits with room to spare. A null text is empty.
  // Answers 0; -4500 when the buffer would pass 1 GiB.
  long Add(const char* key, const char* value);
  // Writes the entries as the section of the file and empties the writer.
  // Answers 0: the profile calls report nothing the driver could act on.
  long Write(const char* section, const char* file);
  void Clear();
  uint32_t GetCapacity() const { return static_cast<uint32_t>(buffer_.size()); }

 private:
  // The entries back to back; the zero-filled rest ends the list with a
  // second zero byte, as a section write expects.
  std::vector<char> buffer_;
  uint32_t used_ = 0;
};

class SDKIniSectionReaderC {
 public:
  // Reads the section whole, however large: the buffer starts at 8192 bytes
  // and doubles until the section fits (-4500 past 1 GiB). Lines without
  // "=" are not entries. Answers 0.
  long Load(const char* section, const char* file);
  // The value of the key (ASCII case folded), or the default (null reads
  // as empty); at most size - 1 characters and a zero byte reach `out`.
  // Answers the number of characters copied.
  long GetString(const char* key, const char* defaultText, char* out, long size) const;
  // The value of the key, or null: answers 0, or -1 when the key is absent.
  long Find(const char* key, const char** value) const;
  // Walks the entries from the last line of the section to the first, so
  // that of a key that stands twice the later line comes first.
  void First() { cursor_ = 0; }
  // The next entry: answers 0, or -1 after the last.
  long Next(const char** key, const char** value);
  void Clear();

 private:
  struct Entry {
    const char* key;    // into buffer_
    const char* value;  // into buffer_
  };
  const Entry* FindEntry(const char* key) const;

  // The section as read, with the first "=" of each line made a zero byte.
  std::vector<char> buffer_;
  std::vector<Entry> entries_;
  size_t cursor_ = 0;
};
