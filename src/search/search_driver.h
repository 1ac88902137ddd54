// The search driver: from a search text and a place to rows of results. It expands the text
// into patterns, chooses what to read for the place (the images of the local disks, the
// image collections, one image, or a walk of the disks), lists the matches through the
// result rules, and ends with the texts the window shows and the remembered searches. It runs
// as a job: it talks out only through its Progress and its result sink.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress.h"
#include "search/criteria.h"
#include "search/search_places.h"
#include "search/search_results.h"
#include "storage/ezio.h"

namespace kavo::search {

// The place that stands for every drive and image collection of the search place list.
constexpr std::string_view kMyComputer = "My Computer";

enum class SearchMode {
  kInstant,   // from the images
  kFullScan,  // walk the disks (an image place is still read from its image)
};

struct SearchOptions {
  bool zipFiles = true;             // "Search Within Zip Files"
  bool selectedFolderOnly = false;  // "Search Within Selected Folder Only": search `place`
  bool wildCards = true;            // "Auto Insert &Wild Cards(*)"
  bool smartExtensions = true;      // "Enable Smart Extensions e.g '.mp3wma'"
};

struct SearchRequest {
  std::string text;  // as typed
  SearchOptions options;
  // The panel's criteria; they filter the results when one of them is on (the window leaves
  // them all off while its criteria panel is closed).
  SearchCriteria criteria;
  // The current folder: a drive folder ("C:\Windows"), an image place ("Archives",
  // "Archives\RM", "Archives\RM\Stick:\music", "Archives\HD\C:\Windows") or My Computer.
  // Searched only with options.selectedFolderOnly; otherwise the search covers My Computer.
  std::string place;
  SearchMode mode = SearchMode::kInstant;
  bool typed = false;    // started by typing or Enter: a vague text searches nothing
  bool remember = true;  // keep a successful text in the "Searched" list
};

enum class SearchStatus {
  kDone,
  kStopped,      // the progress asked to stop; the rows delivered so far stand
  kTooVague,     // a typed text with a pattern of fewer than 2 characters besides "*"
  kNoImages,     // an instant search, but no local disk has an image yet: nothing searched
  kNoText,       // the text is empty
  kNoSuchPlace,  // the place searched does not exist (error says which)
  kDamaged,      // an image searched is damaged: its rows are left out, error says which
};

struct SearchOutcome {
  SearchStatus status = SearchStatus::kDone;
  std::uint64_t resultCount = 0;
  std::uint64_t totalBytes = 0;       // the sizes of the results that are no folders
  std::uint64_t rejected = 0;         // matches that failed the criteria
  std::string patterns;               // the pattern list searched
  std::string searchedPlace;          // My Computer, or the place
  std::string resultText;             // "N items(SIZE) named like X", "no items named like X..."
  std::string storedSearch;           // the stored search key of a finished search ("" otherwise)
  std::vector<std::string> captions;  // the window captions in the order shown; last is final
  // For kNoSuchPlace and kDamaged, what to show instead of the result text (one line per
  // damaged image; also the last caption).
  std::string error;
  bool Stopped() const { return status == SearchStatus::kStopped; }
};

// Runs one search. `settings` holds the search place list and the remembered searches and
// is left with its default set selected; `sio` reads the images (locked while it reads) and
// is left with its default set selected.
SearchOutcome RunSearch(const SearchRequest& request, EzIO& settings, EzIO& sio,
                        SearchResultSink& sink, Progress& progress);

// --- Pieces the window uses as well -------------------------------------------------------

// The caption texts of the driver.
constexpr std::string_view kTooVagueCaption =
    "Please be more specific. Your search expression too vague...";
constexpr std::string_view kNoZipWithPhraseCaption =
    "Searching using filter - Not scanning compressed files";
constexpr std::string_view kSearchEndedCaption = "Search Ended";
constexpr std::string_view kFilterCaptionSuffix = "(using the specified filter)";

// Whether some local disk has an image: any of an image's files ("*.nvi") in "Archives\HD" of
// the program folder.
bool HasLocalImages();

// The order in which an instant search of My Computer visits the list's places: every place
// that is not excluded, each one that is no fixed drive going in front of those gathered
// before it (so image collections and removable drives come first, last listed first).
std::vector<std::string> InstantSearchOrder(const SearchPlaces& places);
// The places a full scan of My Computer walks: the fixed drives of the list not excluded.
std::vector<std::string> FullScanOrder(const SearchPlaces& places);
// The stored list; without one, every drive root of the drive table followed by the image
// collections "Archives\RM" and "Archives\CD", as the My Computer listing shows them.
SearchPlaces MyComputerPlaces(EzIO& settings);

// The fixed filter groups at the top of the search box's list; choosing one is no search
// text to remember.
constexpr std::array<std::string_view, 5> kFilterGroups = {
    "Web Pages(.htm;.html;.asp) ",
    "Office Documents(.doc;.rtf;.xls;.ppt) ",
    "Sound Files(.mp3;.wav;.wma;.asf;.aif;.qt;.midi;.rmi;.mid;.cda;.m3u;.au;.snd; .mod) ",
    "Video Files(.avi;.mpg;.mpeg;.mov;.m2v;.wmv;.wmp) ",
    "Image Files(.jpg;.gif;.bmp;.wmf;.emf;.dib;.tif;.png) ",
};

// The remembered searches: the list "Searched" of the settings, newest first, at most
// kRememberedSearches.
constexpr std::string_view kSearchedList = "Searched";
constexpr int kRememberedSearches = 24;
// Puts `text` first in the list (moving it there when it is already remembered) and saves the
// settings. Empty texts, filter groups and filter descriptions are not remembered, nor texts
// that cannot be a record name; false then.
bool RememberSearch(EzIO& settings, std::string_view text);
std::vector<std::string> RememberedSearches(EzIO& settings);

}  // namespace kavo::search
