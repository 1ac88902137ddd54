// Creating or refreshing the disk image of a drive: walk it into the Temp files, store the
// drive's facts, and move the finished image over the old one. Until the move the old image
// stays untouched: a stop, a cancelled label or a drive that went away only cost the Temp
// files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/progress.h"
#include "search/image_walk.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"

namespace kavo::search {

enum class ImageBuildOutcome {
  kDone,
  kStopped,    // the progress asked to stop
  kNotReady,   // the drive is not ready (message shown)
  kCancelled,  // no label was given for a drive that is not fixed
  kFailed,     // the place names no drive, or the files could not be written
};

struct ImageBuildResult {
  ImageBuildOutcome outcome = ImageBuildOutcome::kFailed;
  std::string imageName;  // "Archives\HD\C" when done
  ImageCounters counters;
  std::string error;  // why it failed, for kFailed
};

struct ImageBuildOptions {
  // The label of an image of a drive that is not fixed; without one the person is asked.
  std::optional<std::string> label;
};

// Builds the image of the drive that holds `place` (a logical path such as "D:\music").
// `zio` is the settings store: it holds the image while it is built and is left with its
// default set selected. Questions and the not-ready message go through the context's prompter.
ImageBuildResult BuildImage(EzIO& zio, UtilityContext& context, std::string_view place,
                            const ImageBuildOptions& options, Progress& progress);

}  // namespace kavo::search
