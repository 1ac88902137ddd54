// The window's texts about images being made: the progress shown while a build runs, the
// disk image menu entry's caption, and how a build's end is told to the person.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/image_refresh.h"

namespace kavo::window {

// Status panel 1 while a drive is imaged: "Refreshing Image for Local Disk (C:)"; a drive
// that is not fixed gets a new labelled image: "Creating Image for ...".
std::string ImagingText(bool fixedDrive, std::string_view driveName);
// How far the walk got: "1,234 items listed".
std::string ItemsListedText(std::uint64_t items);

// The disk image entry of the search options: for the local disks "Refresh Local &Disks
// (C;D) Image Now" (`fixedLetters` as "C;D"); for a place on a fixed drive "Refresh Local
// &Disk (D:) Image Now"; for any other drive "Create New &Disk Image for " + its name.
std::string LocalDisksCaption(std::string_view fixedLetters);
std::string DiskImageCaption(std::string_view path, bool fixedDrive, std::string_view driveName);
// "C;D" from the places a refresh of the local disks images ("C:\", "D:\").
std::string DriveLetters(const std::vector<std::string>& places);

// What the window shows when a refresh ends.
struct ImageBuildEnd {
  std::string firstField;  // the caption's field after the first " - " becomes this
  std::string appended;    // appended to the caption as a further " - " field
  std::string listed;      // "Listed: 12 files(0 compressed) & 3 folders"
  std::string ready;       // "Ready, 12 files(0 compressed) & 3 folders processed."
  // Told to the person: builds that made no image and why, then what the images lack.
  std::vector<std::string> errors;
  std::vector<std::string> problems;
  // Images of drives that are not fixed are shown in their kind folder ("Archives\RM\").
  std::vector<std::string> kindFolders;
};

// `places` are the places the refresh was given; "Drive X: is not ready." was already said
// by the build, so it is not repeated among the errors.
ImageBuildEnd DescribeBuildEnd(const search::RefreshResult& result,
                               const std::vector<std::string>& places);

// The whole report in one message: the errors, then the problems; empty when all is well.
std::string BuildEndMessage(const ImageBuildEnd& end);

}  // namespace kavo::window
