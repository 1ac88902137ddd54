// Creating or refreshing the images of a place: My Computer refreshes the image of every
// fixed drive of the search place list that is not excluded; any other place, the image of
// its own drive.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/image_builder.h"

namespace kavo::search {

constexpr std::string_view kMyComputerPlace = "My Computer";

struct RefreshResult {
  std::vector<ImageBuildResult> builds;  // one per drive, in the order they were built
  ImageCounters counters;                // added up over the drives
  bool stopped = false;                  // a build was stopped, or a place was never reached
};

// "Ready," + the listed text from its 8th character on + " processed." (the status after a
// refresh: "Ready, 12 files(0 compressed) & 3 folders processed.").
std::string ReadyText(const ImageCounters& counters);

// The places a refresh of `place` images, in order: for My Computer the fixed drives of the
// search place list (read from `settings`) that are not excluded, else the place itself.
std::vector<std::string> RefreshPlaces(EzIO& settings, std::string_view place);

// Builds the image of each place in turn until a stop is requested; `starting` hears the
// index of each place before its build begins (on the building thread).
RefreshResult RefreshImages(EzIO& zio, UtilityContext& context,
                            const std::vector<std::string>& places,
                            const ImageBuildOptions& options, Progress& progress,
                            const std::function<void(std::size_t)>& starting = {});

RefreshResult RefreshLocalImages(EzIO& zio, UtilityContext& context, std::string_view place,
                                 const ImageBuildOptions& options, Progress& progress);

}  // namespace kavo::search
