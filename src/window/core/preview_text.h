// The text a preview shows of a file: read up to a bound (a 2 GB file must not stall the
// window), decoded as UTF-8, and for the byte-safe reader with the file's zero bytes made
// visible. What was marked is converted back when the text is saved.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavo::window {

// A zero byte shows as "·"; a real "·" as this, so both come back on saving.
inline constexpr std::string_view kZeroByteMark = "\xC2\xB7";
inline constexpr std::string_view kRealDotMark = "(b!d)";

// What the preview reads of a file at most.
inline constexpr std::uint64_t kPreviewTextBytes = 1024 * 1024;
inline constexpr std::chrono::milliseconds kPreviewTextTime{3000};

struct PreviewText {
  std::string text;  // UTF-8
  std::uint64_t fileBytes = 0;
  std::uint64_t readBytes = 0;
  bool complete = false;  // the whole file was read
  bool byteSafe = false;  // zero bytes were marked
  bool allText = true;    // the text gives back every byte: valid UTF-8 with no "(b!d)" of its own
  std::string error;      // the file could not be read: the view stays empty

  // Only a whole file that came back as text exactly may be written over the original.
  bool Savable() const { return complete && allText && error.empty(); }
  // The share loaded, in whole percent.
  int LoadedPercent() const;
};

// Turns bytes into text: invalid UTF-8 becomes U+FFFD (and clears `allText`); with
// `byteSafe`, zero bytes and real "·" are marked as above, and a "(b!d)" of the file's own
// clears `allText`. A character (or mark) cut by the end of `bytes` is left for the next call
// (`used` tells how many bytes were taken).
std::string TextOfBytes(std::string_view bytes, bool byteSafe, bool& allText, std::size_t& used);

// The file's bytes again from a byte-safe text.
std::string BytesOfSafeText(std::string_view text);

// Reads `path` for the preview: at most `maxBytes`, stopping at `deadline` or when `stop` is
// set. An incomplete read ends with the notice of IncompleteNotice.
PreviewText ReadPreviewText(const std::string& path, bool byteSafe,
                            std::uint64_t maxBytes = kPreviewTextBytes,
                            std::chrono::milliseconds time = kPreviewTextTime,
                            const std::atomic<bool>* stop = nullptr);

// How a text ends its lines. A text box holds lines without their ends, so only a text with one
// kind of end can be written back as it was.
enum class LineEnds { kNone, kLf, kCrLf, kMixed };
LineEnds LineEndsOf(std::string_view text);
// CR LF pairs to LF, and back.
std::string WithoutCr(std::string_view text);
std::string WithCrLf(std::string_view text);

// "\n\n<File loading time was exceeded. Only 3% of the file was loaded.>"
std::string IncompleteNotice(int percent);
// The caption's note for a partly loaded file: " - Only 3% Loaded" without the dash part.
std::string IncompleteTitle(int percent);

}  // namespace kavo::window
