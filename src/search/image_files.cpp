/*
 * Derives an image's file paths from its base name, and moves, deletes and writes those files. The
 * record, info and preview paths are the base plus a fixed suffix, and the index path is derived
 * from the record path. AppendFile collects text in a buffer and writes it at an offset it tracks,
 * flushing once 4 MiB (1 << 22 bytes) have collected; Close or CloseDurably must follow the last
 * Append, or the buffered tail is never written.
 */
#include "search/image_files.h"

#include "platform/program_folder.h"
#include "search/image_layout.h"
#include "search/search_index.h"
#include "storage/record_layout.h"
#include "storage/record_set_files.h"

namespace kavo::search {

namespace rl = record_layout;

std::string ImageFiles::Record() const { return base + std::string(rl::kFileExtension); }
std::string ImageFiles::Info() const { return base + std::string(rl::kInfoFileSuffix); }
std::string ImageFiles::Preview() const { return base + std::string(image_layout::kPreviewSuffix); }
std::string ImageFiles::Index() const { return SearchIndexPath(Record()); }

ImageFiles ImageFiles::Named(std::string_view imageName) {
  return ImageFiles{platform::ProgramFolder() + "\\" + std::string(imageName)};
}

bool MoveImage(const ImageFiles& from, const ImageFiles& to, std::error_code& ec) {
  return ReplaceRecordSet(from.Record(), to.Record(), ec);
}

void DeleteImage(const ImageFiles& image) {
  SettleRecordSet(image.Record());  // else a pending move would bring the image back
  // Staged copies go too, then each file; RemoveFile errors are ignored so that missing files
  // pass.
  RemoveStagedRecordSet(image.Record());
  std::error_code ec;
  for (const std::string& path : {image.Record(), image.Info(), image.Preview(), image.Index()}) {
    platform::RemoveFile(path, ec);
  }
}

bool AppendFile::Open(std::string_view path, std::error_code& ec) {
  file_ = platform::File::Open(path, platform::OpenMode::kWrite, ec);
  if (!file_.IsOpen()) return false;
  // Writing starts at the current size, so existing text is kept and extended; a failed Size call
  // leaves the offset at 0 and marks the file as failed.
  offset_ = file_.Size(ec).value_or(0);
  buffer_.clear();
  failed_ = static_cast<bool>(ec);
  return !failed_;
}

void AppendFile::Append(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kFlushBytes) Flush();
}

bool AppendFile::Flush() {
  if (!buffer_.empty() && file_.IsOpen()) {
    std::error_code ec;
    // `failed_` never resets once set: one failed write makes every later Flush, Close and
    // CloseDurably return false, and offset_ still advances past the lost text.
    failed_ = !file_.WriteAt(offset_, buffer_, ec) || failed_;
    offset_ += buffer_.size();
  }
  buffer_.clear();
  return !failed_;
}

bool AppendFile::Close() {
  const bool ok = Flush();
  file_.Close();
  return ok;
}

bool AppendFile::CloseDurably() {
  std::error_code ec;
  // Sync runs only when the flush succeeded and the file is open; the file is closed either way.
  const bool ok = Flush() && file_.IsOpen() && file_.Sync(ec);
  file_.Close();
  return ok;
}

}  // namespace kavo::search
