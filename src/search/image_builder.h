// Creating or refreshing the disk image of a drive: walk it into the Temp files, store the
// drive's facts, and move the finished image over the old one. Until the move the old image
// stays untouched: a stop, a cancelled label or a drive that went away only cost the Temp
// files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/progress.h"
#include "search/image_walk.h"
#include "storage/ezio.h"
#include "storage/utility_command.h"

namespace kavo::search {

enum class ImageBuildOutcome {
  kDone,
  kStopped,      // the progress asked to stop
  kNotReady,     // the drive is not ready (message shown)
  kCancelled,    // no label was given for a drive that is not fixed
  kFailed,       // the place names no drive, or the files could not be written
  kNoSuchPlace,  // the place does not exist on its drive (error says so)
};

struct ImageBuildResult {
  ImageBuildOutcome outcome = ImageBuildOutcome::kFailed;
  std::string imageName;  // "Archives\HD\C" when done
  ImageCounters counters;
  std::string error;  // why it failed, for kFailed
  // Folders that could not be read ("D:\locked"); the image lacks them and all below them.
  std::vector<std::string> unreadableFolders;
  // Archives that could not be listed whole ("D:\docs\cut.zip"); what could be listed is kept.
  std::vector<std::string> damagedArchives;
};

struct ImageBuildOptions {
  // The label of an image of a drive that is not fixed; without one the person is asked.
  std::optional<std::string> label;
  // How folders are read; tests put failures in.
  FolderLister listFolder = platform::ListFolder;
  // Reads folders on the walking thread itself instead of a second one: for one-core
  // machines and for checking that both ways give the same image.
  bool oneThread = false;
  // How archives are read; none: from the disk each time.
  ArchiveReader readArchive = nullptr;
};

// Why `label` cannot name an image ("the label is empty", "a label cannot hold any of ..."):
// a label names one file in its kind folder, never a path.
std::optional<std::string> LabelProblem(std::string_view label);

// How many folders or archives the end-of-build report names before "and N more".
constexpr std::size_t kProblemsNamed = 3;

// The lines that end a build's report, when something is missing from the image:
// "2 folders could not be read: D:\a, D:\b" and "1 archive is damaged or incomplete:
// D:\x.zip"; past `named` names, "... and N more". Nothing for a whole image.
std::vector<std::string> BuildProblemLines(const ImageBuildResult& result,
                                           std::size_t named = kProblemsNamed);

// Builds the image of the drive that holds `place` (a logical path such as "D:\music"); a
// place that does not exist on a drive that is there is refused (kNoSuchPlace).
// `zio` is the settings store: it holds the image while it is built and is left with its
// default set selected. Questions and the not-ready message go through the context's prompter.
ImageBuildResult BuildImage(EzIO& zio, UtilityContext& context, std::string_view place,
                            const ImageBuildOptions& options, Progress& progress);

}  // namespace kavo::search
