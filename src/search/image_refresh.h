// Creating or refreshing the images of a place: My Computer refreshes the image of every
// fixed drive of the search place list that is not excluded; any other place, the image of
// its own drive.
#pragma once

#include <string_view>
#include <vector>

#include "search/image_builder.h"

namespace kavo::search {

constexpr std::string_view kMyComputerPlace = "My Computer";

struct RefreshResult {
  std::vector<ImageBuildResult> builds;  // one per drive, in the order they were built
  ImageCounters counters;                // added up over the drives
  bool stopped = false;
};

// "Ready," + the listed text from its 8th character on + " processed." (the status after a
// refresh: "Ready, 12 files(0 compressed) & 3 folders processed.").
std::string ReadyText(const ImageCounters& counters);

RefreshResult RefreshLocalImages(EzIO& zio, UtilityContext& context, std::string_view place,
                                 const ImageBuildOptions& options, Progress& progress);

}  // namespace kavo::search
