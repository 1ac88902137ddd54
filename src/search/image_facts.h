// Changes a person makes to the stored disk images of the collection: the "Lent to" and
// "Comment" facts of an image, renaming an image or a category, adding a category.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "storage/prompter.h"

namespace kavo::search {

// Values kept on the image's drive facts line; the blank in the first name belongs to it.
enum class ImageFact { kLentTo, kComment };
std::string_view FactRecordName(ImageFact fact);

// `imageName` as the collection names it: "Archives\HD\C" (a trailing ":" is allowed).
// The fact's value, "" when it has none.
std::string ReadImageFact(Prompter& prompter, std::string_view imageName, ImageFact fact);
// Writes the fact; an empty value erases it. False with `error` set when the image is
// missing or its record file could not be written.
// Writes (an empty value: erases) the record `path` of the image's facts line; false with
// `error` when the image is missing or cannot be written.
bool WriteFactsRecord(Prompter& prompter, std::string_view imageName, std::string_view path,
                      std::string_view value, std::string& error);
bool WriteImageFact(Prompter& prompter, std::string_view imageName, ImageFact fact,
                    std::string_view value, std::string& error);

// Gives image `to` the facts above that image `from` has: a refreshed image keeps them.
void CopyImageFacts(Prompter& prompter, std::string_view from, std::string_view to);

// Every file that carries the image, the record file first: the record, info and preview
// files of the program folder.
std::vector<std::string> ImageFileSet(std::string_view imageName);

// Why `name` cannot name an image or a category; "" when it can.
std::string NameRefusal(std::string_view name);

// Renames every file of the image to `newName` in the same folder. Refuses a name taken by
// any file of another image (std::errc::file_exists) and a missing image. Either all files
// move or, after a failure half-way, those already moved are moved back.
bool RenameImage(std::string_view imageName, std::string_view newName, std::error_code& ec);

// `category`: "Archives\HD\Old disks", a folder below the program folder.
bool RenameCategory(std::string_view category, std::string_view newName, std::error_code& ec);

// The first of "New Category", "New Category 2", ... not yet taken in `parent` ("Archives\HD").
std::string ProposedCategoryName(std::string_view parent);
// Creates the category folder `parent` + "\" + `name`; refuses an existing one.
bool AddCategory(std::string_view parent, std::string_view name, std::error_code& ec);

// The logical path that `from` ("Archives\HD\C") gets when its last part becomes `newName`.
std::string Renamed(std::string_view from, std::string_view newName);

}  // namespace kavo::search
