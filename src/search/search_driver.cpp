#include "search/search_driver.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "platform/drive_facts.h"
#include "platform/drive_table.h"
#include "platform/enumerate.h"
#include "platform/program_folder.h"
#include "search/full_scan.h"
#include "search/image_check.h"
#include "search/image_files.h"
#include "search/image_layout.h"
#include "search/image_lookup.h"
#include "search/place_listing.h"
#include "search/search_index.h"
#include "search/search_patterns.h"
#include "search/wildcard.h"
#include "storage/record_layout.h"
#include "storage/text.h"
#include "storage/utility_command.h"

namespace kavo::search {

namespace il = image_layout;
namespace rl = record_layout;

namespace {

constexpr std::string_view kLocalKind = "HD";
constexpr std::string_view kCollections[] = {"Archives\\RM", "Archives\\CD"};
// A key this long is no drive root: a full scan walks drives only.
constexpr std::size_t kLongestScannedKey = 9;
constexpr std::size_t kMatchesBetweenStopChecks = 100;
constexpr std::size_t kLeastPatternChars = 2;  // besides "*", in a typed search
// A file-type filter written as a description: "Music (*.mp3;*.wma) ".
constexpr std::string_view kFilterDescriptionForm = "*(*?.*;*?.*) ";
constexpr char kInactiveKeyMark = '>';

// An image written moments ago gets its index from its writer (a build, a watch), which goes
// on to write it; a search that wrote it too would double that work and end later.
bool WrittenMomentsAgo(const std::string& path) {
  constexpr auto kMoments = std::chrono::seconds(10);
  std::error_code ec;
  const std::optional<platform::FileStatus> status = platform::Status(path, ec);
  return status && std::chrono::system_clock::now() - status->modified < kMoments;
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text::EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsMyComputer(std::string_view place) {
  return place.empty() || text::EqualsIgnoreCase(place, kMyComputer);
}

bool IsImagePlace(std::string_view place) {
  return text::StartsWithIgnoreCase(place, il::kArchivesFolder) &&
         (place.size() == il::kArchivesFolder.size() ||
          place[il::kArchivesFolder.size()] == rl::kFolderSeparator);
}

bool IsFixedDrive(std::string_view place) {
  return platform::DriveKindValue(place) == static_cast<int>(platform::DriveKind::kFixed);
}

// Places as they are compared and opened: "c:\x" -> "C:\x"; "archives\rm\Stick:" ->
// "Archives\RM\Stick:" (the image files' own spelling of the folders; a label keeps its own).
std::string NormalizedPlace(std::string_view place) {
  std::string out(place);
  std::size_t upperFrom = 0;
  std::size_t upperEnd = 3;  // "c:\"
  if (IsImagePlace(place)) {
    out.replace(0, il::kArchivesFolder.size(), il::kArchivesFolder);
    upperFrom = il::kArchivesFolder.size() + 1;
    upperEnd = std::min(out.find(rl::kFolderSeparator, upperFrom), out.size());
  }
  for (std::size_t i = upperFrom; i < upperEnd && i < out.size(); ++i) {
    out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
  }
  return out;
}

// The last component of a place, for captions: "C:\Windows\" -> "Windows", "C:\" -> "C:".
std::string LastComponent(std::string_view place) {
  if (place.ends_with(rl::kFolderSeparator)) place.remove_suffix(1);
  const std::size_t cut = place.rfind(rl::kFolderSeparator);
  return std::string(cut == std::string_view::npos ? place : place.substr(cut + 1));
}

// The kind folder of an image name "Archives\RM\Stick": "RM".
std::string_view ImageKind(std::string_view imageName) {
  std::string_view rest = imageName.substr(std::min(imageName.size(), il::kArchivesFolder.size()));
  if (!rest.starts_with(rl::kFolderSeparator)) return {};
  rest.remove_prefix(1);
  return rest.substr(0, rest.find(rl::kFolderSeparator));
}

// Results of an image of a local disk are shown on the disk ("C:\"), others under the image
// ("Archives\RM\Stick:\").
std::string ResultPrefix(std::string_view imageName) {
  if (text::EqualsIgnoreCase(ImageKind(imageName), kLocalKind)) {
    return LastComponent(imageName) + ":\\";
  }
  return std::string(imageName) + ":\\";
}

// "Archives\\RM": where the images of a drive kind lie, relative to the program folder.
std::string KindFolder(std::string_view kind) {
  return std::string(il::kArchivesFolder) + "\\" + std::string(kind);
}

// A folder of the program folder, by its relative name ("Archives\\HD").
std::string ProgramPath(std::string_view relative) {
  std::string folder = platform::ProgramFolder();
  folder.push_back(rl::kFolderSeparator);
  folder.append(relative);
  return folder;
}

// Every image name ("Archives\RM\Stick") below `folder` (a name relative to the program
// folder), in name order; companions and the images of local disks are passed over.
void CollectImages(const std::string& folder, std::vector<std::string>& images) {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  if (platform::ListFolder(ProgramPath(folder), entries, platform::kNoDeadline, ec) !=
      platform::ListResult::kOk) {
    return;
  }
  for (const platform::FolderEntry& entry : entries) {
    const std::string name = folder + "\\" + entry.name;
    if ((entry.attributes & platform::kAttrDirectory) != 0) {
      const bool link = (entry.attributes & platform::kAttrReparsePoint) != 0;
      if (!link && !text::EqualsIgnoreCase(ImageKind(name), kLocalKind)) {
        CollectImages(name, images);
      }
      continue;
    }
    if (!EndsWithIgnoreCase(entry.name, rl::kFileExtension)) continue;
    const std::string image = name.substr(0, name.size() - rl::kFileExtension.size());
    if (EndsWithIgnoreCase(image, "-Info") || EndsWithIgnoreCase(image, "-Preview")) continue;
    if (text::EqualsIgnoreCase(ImageKind(image), kLocalKind)) continue;
    images.push_back(image);
  }
}

// Whether the place a search is limited to exists: a folder on a drive, or an image or a
// folder inside one (as the place listing finds it).
bool PlaceExists(const std::string& place) {
  if (!IsImagePlace(place)) {
    std::error_code ec;
    const std::optional<platform::FileStatus> status = platform::Status(place, ec);
    return status && status->IsDirectory();
  }
  const std::optional<Place> parsed = ParsePlace(place);
  if (!parsed) return false;
  // A collection holds no images until the first one is made; it is still a place.
  if (parsed->kind != PlaceKind::kImage) return true;
  SilentPrompter prompter;
  return ListPlace(*parsed, {}, prompter).status != ListStatus::kNotFound;
}

std::size_t CharsBesidesStars(std::string_view pattern) {
  std::string rest(pattern);
  std::erase(rest, '*');
  return CharCount(rest);
}

bool IsTooVague(const std::string& patterns) {
  const std::vector<std::string> list = SplitPatterns(patterns);
  return std::any_of(list.begin(), list.end(), [](const std::string& pattern) {
    return CharsBesidesStars(pattern) < kLeastPatternChars;
  });
}

// One search, from the request to the outcome.
class SearchJob {
 public:
  SearchJob(const SearchRequest& request, EzIO& settings, EzIO& sio, SearchResultSink& sink,
            Progress& progress)
      : request_(request),
        settings_(settings),
        sio_(sio),
        progress_(progress),
        place_(request.options.selectedFolderOnly && !IsMyComputer(request.place)
                   ? NormalizedPlace(request.place)
                   : std::string(kMyComputer)),
        results_(sink, Rules(request), &progress) {}

  SearchOutcome Run();

 private:
  static ListingRules Rules(const SearchRequest& request) {
    // Entries inside archives cannot be read for a phrase: they are left out.
    const bool zipEntries = request.options.zipFiles && !request.criteria.phraseOn;
    return ListingRules{zipEntries, &request.criteria};
  }
  bool FromMyComputer() const { return place_ == kMyComputer; }
  bool IsFullScan() const { return request_.mode == SearchMode::kFullScan; }
  bool Stopping() {
    if (!stopped_ && progress_.Yield()) stopped_ = true;
    return stopped_;
  }
  bool NeedsLocalImages() const;
  void Start();
  void SearchMyComputer();
  void FindPlace(const std::string& place);
  void InstantSearch(const std::string& place);
  void SearchImagePlace(const std::string& place);
  void SearchImage(const std::string& imageName, std::string_view container);
  void ListMatches(const std::vector<ImageMatch>& matches, const std::string& prefix,
                   bool realPaths);
  void ScanPlace(const std::string& place);
  void Finish();
  void Damaged(const std::string& imageName);

  const SearchRequest& request_;
  EzIO& settings_;
  EzIO& sio_;
  Progress& progress_;
  const std::string place_;
  ResultList results_;
  SearchOutcome outcome_;
  PatternList compiled_;
  bool stopped_ = false;
};

SearchOutcome SearchJob::Run() {
  outcome_.searchedPlace = place_;
  if (TrimBlanks(request_.text).empty()) {
    outcome_.status = SearchStatus::kNoText;
    return outcome_;
  }
  if (NeedsLocalImages() && !HasLocalImages()) {
    outcome_.status = SearchStatus::kNoImages;
    return outcome_;
  }
  if (!FromMyComputer() && !PlaceExists(place_)) {
    outcome_.status = SearchStatus::kNoSuchPlace;
    outcome_.error = "no such place: " + place_;
    return outcome_;
  }
  Start();
  if (request_.typed && IsTooVague(outcome_.patterns)) {
    outcome_.status = SearchStatus::kTooVague;
    outcome_.captions.emplace_back(kTooVagueCaption);
    return outcome_;
  }
  if (FromMyComputer()) {
    SearchMyComputer();
  } else {
    FindPlace(place_);
  }
  Finish();
  return outcome_;
}

// An instant search of the local disks needs their images; image places and drives that are
// no local disks are read from their own images, and a full scan reads none.
bool SearchJob::NeedsLocalImages() const {
  if (IsFullScan()) return false;
  return FromMyComputer() || (!IsImagePlace(place_) && IsFixedDrive(place_));
}

void SearchJob::Start() {
  outcome_.patterns = SearchBoxPatterns(request_.text, request_.options.wildCards,
                                        request_.options.smartExtensions);
  compiled_ = CompilePatterns(outcome_.patterns);
  if (!IsFullScan()) {
    std::string caption =
        LastComponent(place_) + " - Please wait...Kavo is searching for " + request_.text;
    if (!FromMyComputer()) caption += " in " + LastComponent(place_);
    outcome_.captions.push_back(std::move(caption));
  }
  if (request_.criteria.phraseOn && request_.options.zipFiles) {
    outcome_.captions.emplace_back(kNoZipWithPhraseCaption);
  }
}

void SearchJob::SearchMyComputer() {
  const SearchPlaces places = MyComputerPlaces(settings_);
  const std::vector<std::string> order =
      IsFullScan() ? FullScanOrder(places) : InstantSearchOrder(places);
  for (const std::string& place : order) {
    if (Stopping()) return;
    if (IsFullScan()) {
      ScanPlace(place);
    } else {
      FindPlace(place);
    }
  }
}

// One place: an image place is always read from its images (there is no disk to walk); a
// drive folder is read from its disk's image, or walked by a full scan.
void SearchJob::FindPlace(const std::string& place) {
  if (place.empty() || place.starts_with(kInactiveKeyMark) || Stopping()) return;
  const std::string normalized = NormalizedPlace(place);
  if (IsImagePlace(normalized)) return InstantSearch(normalized);
  if (IsFullScan()) return ScanPlace(normalized);
  if (IsFixedDrive(normalized)) InstantSearch(normalized);
}

void SearchJob::InstantSearch(const std::string& place) {
  const bool imagePlace = IsImagePlace(place);
  // A phrase can only be looked for in files on a disk.
  if (request_.criteria.phraseOn && (imagePlace || !IsFixedDrive(place))) return;
  if (outcome_.patterns.empty()) return;
  if (imagePlace) return SearchImagePlace(place);
  const std::string image = KindFolder(kLocalKind) + "\\" + place.substr(0, 1);
  constexpr std::size_t kRootChars = 3;  // "C:\"
  std::string container = place.size() > kRootChars ? place.substr(kRootChars) : std::string();
  if (container.ends_with(rl::kFolderSeparator)) container.pop_back();
  SearchImage(image, container);
}

// "Archives" or a kind's collection ("Archives\RM"): every image in it; "Archives\RM\Stick:"
// and the folders inside it: that one image.
void SearchJob::SearchImagePlace(const std::string& place) {
  const std::size_t colon = place.find(':');
  if (colon == std::string::npos) {
    const std::string_view kind = ImageKind(place);
    std::vector<std::string> images;
    CollectImages(kind.empty() ? std::string(il::kArchivesFolder) : KindFolder(kind), images);
    for (const std::string& image : images) {
      if (Stopping()) return;
      SearchImage(image, {});
    }
    return;
  }
  std::string container = colon + 1 < place.size() ? place.substr(colon + 2) : std::string();
  if (container.ends_with(rl::kFolderSeparator)) container.pop_back();
  SearchImage(place.substr(0, colon), container);
}

void SearchJob::SearchImage(const std::string& imageName, std::string_view container) {
  const std::string prefix = ResultPrefix(imageName);
  progress_.SetStatus("Searching for " + outcome_.patterns + "' in " + prefix);
  sio_.SetStreamAs({}, 0);
  sio_.SaveRecords();  // forgets cached dictionaries: an image may have been rebuilt since
  if (sio_.SetStreamAs(imageName, 0)) return;  // no such image
  sio_.SetLocked(true);                        // nothing may write to it while it is read
  FindOptions options;
  options.foldersOnly = outcome_.patterns == "*.*";
  options.shortPath = true;
  const FindResult found = Find(sio_, container, outcome_.patterns, options, &progress_);
  if (found.stopped) {
    stopped_ = true;
  } else if (!FoundAnswerFits(ImageFiles::Named(imageName), found)) {
    Damaged(imageName);
  } else {
    progress_.SetStatus("Listing Items for " + outcome_.patterns + "...");
    ListMatches(found.matches, prefix, text::EqualsIgnoreCase(ImageKind(imageName), kLocalKind));
    // The next search of this image reads the index; a failed write costs only speed.
    std::error_code ec;
    if (found.indexOutdated && !WrittenMomentsAgo(sio_.DataPath())) {
      WriteSearchIndex(sio_.DataPath(), ec);
    }
  }
  sio_.SetLocked(false);
  sio_.SetStreamAs({}, 0);
}

// Matches of one folder come together: its code is decoded once for all of them.
void SearchJob::ListMatches(const std::vector<ImageMatch>& matches, const std::string& prefix,
                            bool realPaths) {
  std::string lastCode;
  std::string folder;
  bool decoded = false;
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if ((i + 1) % kMatchesBetweenStopChecks == 0 && Stopping()) break;
    const ImageMatch& match = matches[i];
    const std::string_view code =
        std::string_view(match.path).substr(0, match.path.find(rl::kCodeEnd));
    if (!decoded || code != lastCode) {
      lastCode = code;
      folder = prefix + sio_.DecodeFolder(code);
      decoded = true;
    }
    results_.AddImageMatch(folder, match.file, match.info, realPaths);
  }
  progress_.AddDone(matches.size());
}

// The image's rows are left out; the search goes on with the other places.
void SearchJob::Damaged(const std::string& imageName) {
  if (!outcome_.error.empty()) outcome_.error.push_back('\n');
  outcome_.error += DamagedImageText(imageName);
}

void SearchJob::ScanPlace(const std::string& place) {
  search::FullScan scan(compiled_, results_, progress_);
  if (!scan.Scan(place)) stopped_ = true;
}

void SearchJob::Finish() {
  results_.Flush();
  outcome_.resultCount = results_.Count();
  outcome_.totalBytes = results_.TotalBytes();
  outcome_.rejected = results_.Rejected();
  settings_.SetStreamAs({}, 0);
  progress_.SetStatus("Searched for " + outcome_.patterns + " in '" + place_ + "'");
  if (stopped_ || progress_.Yield()) {
    outcome_.status = SearchStatus::kStopped;
    outcome_.captions.emplace_back(kSearchEndedCaption);
    return;
  }
  outcome_.storedSearch = StoredSearchKey(request_.text, place_);
  outcome_.resultText =
      ResultText(outcome_.resultCount, outcome_.totalBytes, request_.text, FromMyComputer());
  std::string caption = LastComponent(place_) + " - Image contains " + outcome_.resultText;
  if (request_.criteria.AnyOn()) caption += kFilterCaptionSuffix;
  outcome_.captions.push_back(std::move(caption));
  if (!outcome_.error.empty()) {
    outcome_.status = SearchStatus::kDamaged;
    outcome_.captions.push_back(outcome_.error);
    return;
  }
  constexpr std::size_t kLeastRememberedChars = 3;
  if (request_.remember && outcome_.resultCount > 0 &&
      CharCount(request_.text) >= kLeastRememberedChars) {
    RememberSearch(settings_, request_.text);
    settings_.SetStreamAs({}, 0);
  }
}

bool IsFilterText(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  const bool group = std::any_of(kFilterGroups.begin(), kFilterGroups.end(), [&](auto entry) {
    return text::EqualsIgnoreCase(TrimBlanks(entry), trimmed);
  });
  return group || MatchesWildcard(kFilterDescriptionForm, std::string(trimmed) + " ");
}

bool IsRecordName(std::string_view text) {
  return text.find_first_of("\\|>\r\n") == std::string_view::npos;
}

}  // namespace

SearchOutcome RunSearch(const SearchRequest& request, EzIO& settings, EzIO& sio,
                        SearchResultSink& sink, Progress& progress) {
  return SearchJob(request, settings, sio, sink, progress).Run();
}

bool HasLocalImages() {
  std::vector<platform::FolderEntry> entries;
  std::error_code ec;
  const std::string folder = ProgramPath(KindFolder(kLocalKind));
  if (platform::ListFolder(folder, entries, platform::kNoDeadline, ec) !=
      platform::ListResult::kOk) {
    return false;
  }
  // Any of an image's files: an image that lost its info file is damaged, not missing.
  return std::any_of(entries.begin(), entries.end(), [](const platform::FolderEntry& entry) {
    return (entry.attributes & platform::kAttrDirectory) == 0 &&
           EndsWithIgnoreCase(entry.name, rl::kFileExtension);
  });
}

std::vector<std::string> InstantSearchOrder(const SearchPlaces& places) {
  std::deque<std::string> order;
  for (const SearchPlace& place : places) {
    if (place.excluded) continue;
    if (IsFixedDrive(place.key)) {
      order.push_back(place.key);
    } else {
      order.push_front(place.key);
    }
  }
  return {order.begin(), order.end()};
}

std::vector<std::string> FullScanOrder(const SearchPlaces& places) {
  std::vector<std::string> order;
  for (const SearchPlace& place : places) {
    if (place.excluded || place.key.size() > kLongestScannedKey ||
        place.key.starts_with(kInactiveKeyMark) || !IsFixedDrive(place.key)) {
      continue;
    }
    order.push_back(place.key);
  }
  return order;
}

SearchPlaces MyComputerPlaces(EzIO& settings) {
  SearchPlaces places = LoadSearchPlaces(settings);
  if (IsStoredPlaceList(places)) return places;
  places.clear();
  for (const platform::DriveEntry& drive : platform::Drives().Entries()) {
    places.push_back({std::string(1, drive.letter) + ":\\", false});
  }
  for (const std::string_view collection : kCollections) {
    places.push_back({std::string(collection), false});
  }
  return places;
}

bool RememberSearch(EzIO& settings, std::string_view text) {
  if (text.empty() || IsFilterText(text) || !IsRecordName(text)) return false;
  settings.SetStreamAs({}, kStreamCreate);
  const std::string key = std::string(kSearchedList) + "\\" + std::string(text);
  settings.Record(key, "", false, 0, true);  // a remembered text moves to the front
  settings.Record(key, "");                  // new entries come first
  settings.Record(kSearchedList, "", false, kRememberedSearches, true);
  return settings.SaveRecords();
}

std::vector<std::string> RememberedSearches(EzIO& settings) {
  if (settings.SetStreamAs({}, 0)) return {};  // no settings yet
  FolderListing listing;
  settings.ListAll(kSearchedList, listing);
  return {listing.List.begin() + 1,
          listing.List.begin() + 1 + static_cast<std::ptrdiff_t>(listing.entries)};
}

}  // namespace kavo::search
