// The three files of a disk image (record set, info file, preview companion) and the
// buffered appends that write the image under construction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"

namespace kavo::search {

// Program folder + "\" + base name, and the three files that carry it.
struct ImageFiles {
  std::string base;  // logical path without extension
  std::string Record() const;
  std::string Info() const;
  std::string Preview() const;
  std::string Index() const;  // the search index (search_index.h), rebuilt when missing

  static ImageFiles Named(std::string_view imageName);  // "Temp", "Archives\HD\C"
};

// Moves the record and info files of `from` over those of `to` (the preview companion stays
// where it is) as one step (record_set_files.h); true when both moved.
bool MoveImage(const ImageFiles& from, const ImageFiles& to, std::error_code& ec);
// Deletes all three files of an image and its search index; missing ones are no error.
void DeleteImage(const ImageFiles& image);

// Appends to a file through a large buffer: the walk writes millions of short lines.
class AppendFile {
 public:
  bool Open(std::string_view path, std::error_code& ec);  // appends after what it holds
  void Append(std::string_view text);
  bool Flush();  // false once any write failed
  bool Close();
  // Also waits until the text is on the disk: a file moved into place as one step must be
  // whole after a power cut too.
  bool CloseDurably();

 private:
  static constexpr std::size_t kFlushBytes = 1 << 22;
  platform::File file_;
  std::uint64_t offset_ = 0;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kavo::search
