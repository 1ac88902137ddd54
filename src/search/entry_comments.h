// Comments a person gives to entries inside a stored disk image: a file or folder of the
// image, or an entry of a zip archive kept in one. They live on the image's drive facts line,
// keyed by the entry's path inside the image, never in the entries' own values: a search
// takes an entry's name from the text before the last ">" of the entry, and the facts line is
// no folder of the drive, so searches never see them.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "storage/ezio.h"
#include "storage/prompter.h"

namespace kavo::search {

// `entryPath` as the list keys it: "Archives\HD\D:\Docs\a.zip\sub\x.txt".
// The entry's comment, "" when it has none or the path names no image.
std::string ReadEntryComment(Prompter& prompter, std::string_view entryPath);

// Writes the comment; an empty one erases it. False with `error` set when the path names no
// entry of an image, the image is missing, or its record file could not be written. The
// image's entries and info file stay as they are.
bool WriteEntryComment(Prompter& prompter, std::string_view entryPath, std::string_view comment,
                       std::string& error);

// The comments of the entries directly in `folder` ("Docs\a.zip\sub"; "" for the image root),
// by entry name, read in one pass over the record file of `reader`'s current record set.
std::map<std::string, std::string> FolderComments(const EzIO& reader, std::string_view folder);

// Gives image `to` every entry comment image `from` has: a refreshed image keeps them.
void CopyEntryComments(Prompter& prompter, std::string_view from, std::string_view to);

}  // namespace kavo::search
