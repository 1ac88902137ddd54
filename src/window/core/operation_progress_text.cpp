/*
 * Formats the progress dialog text in up to three lines: verb and item, then item and byte counts,
 * then speed and time left. Byte counts appear only when a byte total is known, and the speed line
 * appears only once some bytes are done and time has passed.
 */
#include "window/core/operation_progress_text.h"

#include <algorithm>

#include "storage/file_size_text.h"

namespace kavo::window {

namespace {

constexpr std::uint64_t kSecondsPerMinute = 60;
constexpr double kMsPerSecond = 1000.0;

std::string Count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Rounded up, so that the last second still says "1 second".
std::string TimeLeft(std::uint64_t seconds) {
  if (seconds < kSecondsPerMinute) return Count(seconds, "second", "seconds");
  // Whole minutes round up: 61 seconds shows "2 minutes".
  return Count((seconds + kSecondsPerMinute - 1) / kSecondsPerMinute, "minute", "minutes");
}

}  // namespace

std::string OperationProgressText(const OperationProgress& progress) {
  std::string text = progress.verb + " " + progress.current + "\n" +
                     std::to_string(progress.itemsDone) + " of " +
                     Count(progress.totalItems, "item", "items");
  if (progress.totalBytes == 0) return text;
  // bytesDone is clamped so that the text never shows more done than the total.
  const std::uint64_t done = std::min(progress.bytesDone, progress.totalBytes);
  text +=
      ", " + FormatFileSize(double(done)) + " of " + FormatFileSize(double(progress.totalBytes));
  // These guards keep perSecond positive, so the division below never divides by zero.
  if (done == 0 || progress.elapsedMs <= 0) return text;
  const double perSecond = double(done) * kMsPerSecond / double(progress.elapsedMs);
  const auto secondsLeft =
      std::uint64_t((double(progress.totalBytes - done) + perSecond - 1) / perSecond);
  return text + "\n" + FormatFileSize(perSecond) + "/s, about " + TimeLeft(secondsLeft) + " left";
}

}  // namespace kavo::window
