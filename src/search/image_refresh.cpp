#include "search/image_refresh.h"

#include "search/search_driver.h"

namespace kavo::search {

std::string ReadyText(const ImageCounters& counters) {
  constexpr std::size_t kAfterListed = 7;  // "Listed:" gives way to "Ready,"
  return "Ready," + ListedText(counters).substr(kAfterListed) + " processed.";
}

RefreshResult RefreshLocalImages(EzIO& zio, UtilityContext& context, std::string_view place,
                                 const ImageBuildOptions& options, Progress& progress) {
  RefreshResult result;
  std::vector<std::string> drives;
  if (place == kMyComputerPlace) {
    drives = FullScanOrder(MyComputerPlaces(zio));
  } else {
    drives.emplace_back(place);
  }
  for (const std::string& drive : drives) {
    if (progress.Yield()) break;
    ImageBuildResult build = BuildImage(zio, context, drive, options, progress);
    result.counters.folders += build.counters.folders;
    result.counters.filesListed += build.counters.filesListed;
    result.counters.zipEntries += build.counters.zipEntries;
    result.counters.totalBytes += build.counters.totalBytes;
    result.builds.push_back(std::move(build));
  }
  result.stopped = progress.Yield();
  return result;
}

}  // namespace kavo::search
