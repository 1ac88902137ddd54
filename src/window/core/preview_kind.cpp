/*
 * Picks the preview for an item, testing in a fixed order. The item's flags come first, then an
 * ELF header in its first bytes. After that come the extension groups, the caller's picture test,
 * the document group and the MIME type, with byte text as the last resort. An earlier test always
 * wins over a later one. So a renamed program is still never opened, and a picture reader that
 * accepts an extension beats the document group.
 */
#include "window/core/preview_kind.h"

#include <algorithm>
#include <array>

#include "storage/text.h"

namespace kavo::window {
namespace {

// Extensions are compared exactly against the folded extension, so every entry is lower case and
// includes its dot.
constexpr std::array kWeb = {std::string_view(".htm"), std::string_view(".html"),
                             std::string_view(".mht"), std::string_view(".mhtml"),
                             std::string_view(".xhtml"), std::string_view(".asp")};
constexpr std::array kText = {std::string_view(".txt"), std::string_view(".log"),
                              std::string_view(".bat"), std::string_view(".ini")};
constexpr std::array kVideo = {
    std::string_view(".avi"), std::string_view(".mpg"), std::string_view(".mpeg"),
    std::string_view(".mov"), std::string_view(".wmv"), std::string_view(".wm"),
    std::string_view(".m2v"), std::string_view(".wmp"), std::string_view(".mp4"),
    std::string_view(".m4v"), std::string_view(".mkv"), std::string_view(".webm"),
    std::string_view(".ogv"), std::string_view(".3gp")};
constexpr std::array kSound = {
    std::string_view(".mp3"), std::string_view(".wav"), std::string_view(".wma"),
    std::string_view(".asf"), std::string_view(".aif"), std::string_view(".aiff"),
    std::string_view(".qt"), std::string_view(".midi"), std::string_view(".rmi"),
    std::string_view(".mid"), std::string_view(".cda"), std::string_view(".m3u"),
    std::string_view(".au"), std::string_view(".snd"), std::string_view(".ogg"),
    std::string_view(".oga"), std::string_view(".flac"), std::string_view(".m4a"),
    std::string_view(".opus"), std::string_view(".aac")};
constexpr std::array kPrograms = {std::string_view(".exe"), std::string_view(".dll"),
                                  std::string_view(".ocx"), std::string_view(".com"),
                                  std::string_view(".so")};
// Documents only their own applications show.
constexpr std::array kDocuments = {
    std::string_view(".doc"), std::string_view(".xls"), std::string_view(".ppt"),
    std::string_view(".rtf"), std::string_view(".docx"), std::string_view(".xlsx"),
    std::string_view(".pptx"), std::string_view(".odt"), std::string_view(".ods"),
    std::string_view(".odp"), std::string_view(".zip"), std::string_view(".swf")};

template <std::size_t N>
bool In(const std::array<std::string_view, N>& group, std::string_view extension) {
  return std::find(group.begin(), group.end(), extension) != group.end();
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix simply does not match.
  return text.substr(0, prefix.size()) == prefix;
}

// A type the MIME database knows better than the extension.
PreviewKind KindOfMime(std::string_view mime) {
  if (mime == "text/html" || mime == "application/xhtml+xml") return PreviewKind::kWeb;
  if (mime == "application/pdf") return PreviewKind::kPdf;
  if (StartsWith(mime, "video/")) return PreviewKind::kVideo;
  if (StartsWith(mime, "audio/")) return PreviewKind::kAudio;
  if (mime == "application/x-executable" || mime == "application/x-sharedlib" ||
      mime == "application/x-pie-executable") {
    return PreviewKind::kEmptyText;
  }
  return PreviewKind::kNone;
}

}  // namespace

std::string PreviewExtension(std::string_view name) {
  // Only the last path part is looked at, so "C:\a.b\file" gives ".".
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  // The last dot counts: "x.tar.gz" gives ".gz", ".bashrc" gives ".bashrc", and "name." gives "."
  // just like a name with no dot.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return ".";
  return text::Fold(name.substr(dot));
}

PreviewKind PreviewKindOf(const PreviewSubject& subject, const PictureTest& isPicture) {
  // The memo and stored-image flags are tested before the folder flag, so those items are shown
  // even if they are also marked as folders. A zip entry gets the info view even when bytes are
  // forced.
  if (subject.memo) return PreviewKind::kMemo;
  if (subject.inImage) return PreviewKind::kStored;
  if (subject.folder) return PreviewKind::kNone;
  if (subject.inZip) return PreviewKind::kInfo;
  if (subject.forceBytes) return PreviewKind::kByteText;
  // Programs are never opened, whatever they are called.
  if (StartsWith(subject.head, "\x7f" "ELF")) return PreviewKind::kEmptyText;
  const std::string extension = PreviewExtension(subject.name);
  if (extension == ".dat") {
    // Only ".dat" files that start with a RIFF header go to the player. Any other ".dat" is read
    // as bytes.
    return StartsWith(subject.head, "RIFF") ? PreviewKind::kVideo : PreviewKind::kByteText;
  }
  if (In(kText, extension)) return PreviewKind::kText;
  if (In(kWeb, extension)) return PreviewKind::kWeb;
  if (extension == ".pdf") return PreviewKind::kPdf;
  if (In(kVideo, extension)) return PreviewKind::kVideo;
  if (In(kSound, extension)) return PreviewKind::kAudio;
  if (In(kPrograms, extension)) return PreviewKind::kEmptyText;
  // A name with no extension is never passed to the picture test, and an empty test function is
  // skipped.
  if (extension != "." && isPicture && isPicture(extension)) return PreviewKind::kPicture;
  if (In(kDocuments, extension)) return PreviewKind::kInfo;
  // An empty MIME type gives kNone here, which falls through to byte text.
  const PreviewKind byMime = KindOfMime(subject.mime);
  if (byMime != PreviewKind::kNone) return byMime;
  // Anything else is shown as bytes: the reader shows any file safely.
  return PreviewKind::kByteText;
}

}  // namespace kavo::window
