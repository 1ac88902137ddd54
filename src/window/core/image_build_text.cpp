/*
 * Turns image-build progress and the result of a refresh into the window's texts. DescribeBuildEnd
 * pairs each build with the place of the same index and collects its failure line, the kind folder
 * of a new image and its problem lines. It then chooses one caption change: stopped or cancelled,
 * some image made, or none made. BuildEndMessage joins the errors and problems into one message.
 */
#include "window/core/image_build_text.h"

#include "window/core/status_text.h"

namespace kavo::window {
namespace {

using search::ImageBuildOutcome;
using search::ImageBuildResult;

constexpr std::string_view kImageReady = "Image Ready";
constexpr std::string_view kDiscarded = "This update has been discarded.";
constexpr std::string_view kNothingMade = "No image was made.";
constexpr std::string_view kNoLocalDisk =
    "There is no local disk in the search places to make an image of.";

// Why a build made no image, in a line of its own; nothing when it was said already or the
// person chose it (stopped, no label).
std::string FailureLine(const ImageBuildResult& build, const std::string& place) {
  // Only these two outcomes yield a line, such as "No image was made of E:\: " followed by the
  // build's error.
  switch (build.outcome) {
    case ImageBuildOutcome::kFailed:
    case ImageBuildOutcome::kNoSuchPlace:
      return "No image was made of " + place + ": " + build.error;
    default:
      return {};
  }
}

// "Archives\RM\Stick" -> "Archives\RM\"; images of fixed drives stay where they are.
std::string KindFolderOf(const ImageBuildResult& build) {
  constexpr std::string_view kFixedKind = "Archives\\HD\\";
  // Only finished builds of drives other than fixed ones give a folder.
  if (build.outcome != ImageBuildOutcome::kDone || build.imageName.starts_with(kFixedKind)) {
    return {};
  }
  // In "Archives\RM\Stick" the last "\" is kept, giving "Archives\RM\"; a name without any "\"
  // gives nothing.
  const std::size_t cut = build.imageName.rfind('\\');
  return cut == std::string::npos ? std::string() : build.imageName.substr(0, cut + 1);
}

}  // namespace

std::string ImagingText(bool fixedDrive, std::string_view driveName) {
  return std::string(fixedDrive ? "Refreshing" : "Creating") + " Image for " +
         std::string(driveName);
}

std::string ItemsListedText(std::uint64_t items) {
  // A count of 0 is written as "0" here rather than passed to CountText.
  return (items == 0 ? std::string("0") : CountText(items)) + " items listed";
}

std::string LocalDisksCaption(std::string_view fixedLetters) {
  return "Refresh Local &Disks (" + std::string(fixedLetters) + ") Image Now";
}

std::string DiskImageCaption(std::string_view path, bool fixedDrive, std::string_view driveName) {
  // Only the drive part of the path is used: "D:\docs" gives "D:".
  if (fixedDrive) return "Refresh Local &Disk (" + std::string(path.substr(0, 2)) + ") Image Now";
  return "Create New &Disk Image for " + std::string(driveName);
}

std::string DriveLetters(const std::vector<std::string>& places) {
  std::string letters;
  for (const std::string& place : places) {
    if (place.empty()) continue;
    // Empty places are skipped: "C:\", "" and "D:\" give "C;D".
    if (!letters.empty()) letters += ';';
    letters += place.front();
  }
  return letters;
}

ImageBuildEnd DescribeBuildEnd(const search::RefreshResult& result,
                               const std::vector<std::string>& places) {
  ImageBuildEnd end;
  end.listed = search::ListedText(result.counters);
  end.ready = search::ReadyText(result.counters);
  // With no places, this line leads the errors.
  if (places.empty()) end.errors.emplace_back(kNoLocalDisk);
  bool made = false;
  bool cancelled = false;
  for (std::size_t i = 0; i < result.builds.size(); ++i) {
    const ImageBuildResult& build = result.builds[i];
    // `places.at(i)` needs one place for each build index; a build without a place throws
    // std::out_of_range.
    if (std::string line = FailureLine(build, places.at(i)); !line.empty()) {
      end.errors.push_back(std::move(line));
    }
    // Once any build is cancelled, the flag stays set for the rest of the loop.
    cancelled = cancelled || build.outcome == ImageBuildOutcome::kCancelled;
    if (build.outcome != ImageBuildOutcome::kDone) continue;
    made = true;
    if (std::string folder = KindFolderOf(build); !folder.empty()) {
      end.kindFolders.push_back(std::move(folder));
    }
    // Problem lines are taken from finished builds only.
    for (std::string& line : search::BuildProblemLines(build)) end.problems.push_back(line);
  }
  // With several drives, those made are ready; the errors name the others.
  if (result.stopped || cancelled) {
    // A stop or a cancel overrides images already made: the discard text is appended and the first
    // field stays empty.
    end.appended = kDiscarded;
  } else if (made) {
    // At least one image was made, so the caption's field reads "Image Ready" and nothing is
    // appended.
    end.firstField = kImageReady;
  } else {
    end.appended = kNothingMade;
  }
  return end;
}

std::string BuildEndMessage(const ImageBuildEnd& end) {
  std::string message;
  // The errors come first and then the problems, with "\n" between lines and none at the end.
  for (const std::vector<std::string>* lines : {&end.errors, &end.problems}) {
    for (const std::string& line : *lines) {
      if (!message.empty()) message += "\n";
      message += line;
    }
  }
  return message;
}

}  // namespace kavo::window
