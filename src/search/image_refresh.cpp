/*
 * Builds the image of each place in turn and adds their counters into one result, and forms the
 * status line shown after a refresh. RefreshLocalImages first turns a place into the places to
 * image (My Computer becomes several drives), then hands them to RefreshImages; a stop ends the
 * loop before the next place.
 */
#include "search/image_refresh.h"

#include <algorithm>

#include "search/search_driver.h"

namespace kavo::search {

std::string ReadyText(const ImageCounters& counters) {
  // Seven characters remove "Listed:" but keep the space after it, so "Listed: 12 files…" becomes
  // "Ready, 12 files… processed."
  constexpr std::size_t kAfterListed = 7;  // "Listed:" gives way to "Ready,"
  return "Ready," + ListedText(counters).substr(kAfterListed) + " processed.";
}

std::vector<std::string> RefreshPlaces(EzIO& settings, std::string_view place) {
  if (place == kMyComputerPlace) return FullScanOrder(MyComputerPlaces(settings));
  return {std::string(place)};
}

RefreshResult RefreshImages(EzIO& zio, UtilityContext& context,
                            const std::vector<std::string>& places,
                            const ImageBuildOptions& options, Progress& progress,
                            const std::function<void(std::size_t)>& starting) {
  RefreshResult result;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // A stop here leaves the remaining places unbuilt, so fewer builds than places marks the
    // result stopped below.
    if (progress.Yield()) break;
    if (starting) starting(i);
    ImageBuildResult build = BuildImage(zio, context, places[i], options, progress);
    result.counters.folders += build.counters.folders;
    result.counters.filesListed += build.counters.filesListed;
    result.counters.zipEntries += build.counters.zipEntries;
    result.counters.totalBytes += build.counters.totalBytes;
    // Every build is kept, whatever its outcome, so builds[i] belongs to places[i].
    result.builds.push_back(std::move(build));
  }
  // A stop that came after the last image was made discards nothing.
  result.stopped = result.builds.size() < places.size() ||
                   std::any_of(result.builds.begin(), result.builds.end(), [](const auto& build) {
                     return build.outcome == ImageBuildOutcome::kStopped;
                   });
  return result;
}

RefreshResult RefreshLocalImages(EzIO& zio, UtilityContext& context, std::string_view place,
                                 const ImageBuildOptions& options, Progress& progress) {
  return RefreshImages(zio, context, RefreshPlaces(zio, place), options, progress);
}

}  // namespace kavo::search
