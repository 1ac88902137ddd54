// Test trees on disk: files written with their folders, and times set on a whole tree so
// that listings show a known date.
#pragma once

#include <time.h>

#include <filesystem>
#include <string>

namespace kavo::testing_support {

// The time fixture trees are given with SetTreeTime, and how listings show it in UTC.
inline constexpr time_t kTreeTime = 1700000000;
inline constexpr const char* kTreeDate = "2023-11-14 22:13:20";

// Writes `bytes` to `path`, creating the folders on the way.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Sets the access and modification times of `path` to `time`.
void SetFileTime(const std::filesystem::path& path, time_t time);

// Every file and folder under `root` and the root itself get `time`; deepest first, the
// root last, so a folder's own time is not disturbed after it is set.
void SetTreeTime(const std::filesystem::path& root, time_t time);

}  // namespace kavo::testing_support
