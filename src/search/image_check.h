// What reading a disk image checks before its answer is shown. A cut or garbled image would
// otherwise answer silently wrong: rows lost, or sizes and dates taken from the wrong lines.
// The checks read nothing the answer does not read already: the info file's length against
// the positions the record file's prefixes add up to (a cut file, a missing file, a changed
// prefix), and the info line of every row shown (kind marker, size and date columns, and the
// name column against the row's name). A checksum of the files would have to read the whole
// info file for every search, which costs more than the search itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/image_files.h"
#include "search/image_lookup.h"

namespace kavo::search {

// What a row of an image is, for the info line it must have.
enum class InfoRole {
  kEntry,   // an entry of a folder line: a file (".") or an entry inside an archive ("^")
  kFolder,  // a line's own info line: a folder ("#", "_"), an archive ("+") or one of its
            // directories ("^")
};

// The number of info lines the prefixes of a record file's folder lines add up to (its
// header line is not a folder line).
std::uint64_t CountInfoLines(std::string_view recordText);

// Whether the info file of `image` holds exactly `infoLines` lines (a missing file holds
// none, and not even its first line break).
bool InfoFileFits(const ImageFiles& image, std::uint64_t infoLines);

// Both files of `image` read for the check above.
bool ImageFilesAgree(const ImageFiles& image);

// Whether `info` is a whole info line for the row `name` in `role`.
bool InfoLineFits(std::string_view info, std::string_view name, InfoRole role);

// A search's answer from `image` (searched with folder codes kept, FindOptions::shortPath):
// its files agree and every match's info line fits.
bool FoundAnswerFits(const ImageFiles& image, const FindResult& found);

// "The disk image of D: is damaged. Refresh it to search it again." for "Archives\HD\D"
// (a labelled image is named by its label: "Stick:").
std::string DamagedImageText(std::string_view imageName);

}  // namespace kavo::search
