// Which preview the selected item gets, chosen by its extension, its first bytes and its MIME
// type. Pictures are whatever the picture readers accept, so the caller says which those are.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kavo::window {

enum class PreviewKind {
  kNone,       // a folder: nothing to show
  kPicture,    // the picture viewer
  kText,       // a known text file
  kByteText,   // any other file, read with the byte-safe reader
  kEmptyText,  // programs and libraries: never opened
  kWeb,        // a web page
  kPdf,        // a PDF document
  kAudio,      // the player with its playlist
  kVideo,      // the player alone
  kInfo,       // nothing here renders it: type, size, date and an Open button
  kMemo,       // a memo's own text
  kStored,     // an item of a stored disk image: the text kept for it
};

struct PreviewSubject {
  std::string name;  // the item's name or path; the extension is taken from it
  bool folder = false;
  bool memo = false;
  bool inImage = false;       // an entry of a stored disk image
  bool inZip = false;         // an entry inside a zip archive
  bool forceBytes = false;    // shown as bytes whatever its type
  std::string mime;           // the MIME type the desktop gives it; "" when unknown
  std::string_view head;      // the first bytes of the file (at least 4 when it has them)
};

// The lower-cased extension with its dot; "." for a name without one.
std::string PreviewExtension(std::string_view name);

using PictureTest = std::function<bool(std::string_view extension)>;

PreviewKind PreviewKindOf(const PreviewSubject& subject, const PictureTest& isPicture);

// The player is wanted for both, the playlist only for sound.
inline bool IsMediaKind(PreviewKind kind) {
  return kind == PreviewKind::kAudio || kind == PreviewKind::kVideo;
}

}  // namespace kavo::window
