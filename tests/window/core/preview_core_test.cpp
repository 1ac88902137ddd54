/*
 * Tests three preview helpers. PreviewKindOf picks how an item is previewed. The text reader
 * decodes bytes and can mark zero bytes and real dots so the text turns back into the same bytes.
 * PictureZoom plans where a picture is drawn in a panel and changes that plan on clicks and drags.
 * The kind and text tests are pure. PreviewFileTest writes real files into a per-process temporary
 * folder that is removed after each test. Each zoom test keeps one PictureZoom, because Click and
 * Drag work from the state the last Plan left.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "window/core/picture_zoom.h"
#include "window/core/preview_kind.h"
#include "window/core/preview_text.h"

namespace kavo::window {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The picture-format check handed to PreviewKindOf. The extension is compared with its dot and in
// lower case, so the "photo.JPG" row passes only if PreviewKindOf lower-cases the extension first.
bool QtPictures(std::string_view extension) {
  return extension == ".png" || extension == ".jpg" || extension == ".jpeg" ||
         extension == ".gif" || extension == ".bmp" || extension == ".tif";
}

// Flags decide before anything else. A folder gives kNone, forced bytes give kByteText even for
// ".jpg", and memo, image and zip contents get their own kinds. A known extension comes next and
// outranks the MIME type. First bytes decide for an unknown extension: "RIFF" with a length is
// video, "RIFX" is not, and an ELF header is a program. Names with nothing recognised fall to
// kByteText.
TEST(PreviewKindTest, ChosenByExtensionFirstBytesAndType) {
  // Flags: f folder, m memo, i inside an image, z inside a zip, b shown as bytes.
  struct Case {
    std::string name;
    PreviewKind kind;
    // These defaults let most rows give only the name and the expected kind.
    std::string head = "";
    std::string mime = "";
    char flag = ' ';
  };
  const Case cases[] = {
      {"a.txt", PreviewKind::kText},
      {"C:\\logs\\Big.LOG", PreviewKind::kText},
      {"page.HTML", PreviewKind::kWeb},
      {"old.mht", PreviewKind::kWeb},
      {"doc.pdf", PreviewKind::kPdf},
      {"photo.JPG", PreviewKind::kPicture},
      {"shot.png", PreviewKind::kPicture},
      {"anim.gif", PreviewKind::kPicture},
      {"scan.tif", PreviewKind::kPicture},
      {"clip.avi", PreviewKind::kVideo},
      {"clip.mp4", PreviewKind::kVideo},
      {"song.mp3", PreviewKind::kAudio},
      {"song.flac", PreviewKind::kAudio},
      {"movie.dat", PreviewKind::kVideo, "RIFF\x10\0\0\0"s},
      {"data.dat", PreviewKind::kByteText, "RIFX"},
      {"tool.exe", PreviewKind::kEmptyText},
      {"lib.dll", PreviewKind::kEmptyText},
      {"a.out", PreviewKind::kEmptyText, "\x7f" "ELF\x02"},
      {"report.docx", PreviewKind::kInfo},
      {"sheet.xls", PreviewKind::kInfo},
      {"bundle.zip", PreviewKind::kInfo},
      {"x.zip\\in\\a.txt", PreviewKind::kInfo, "", "", 'z'},
      {"README", PreviewKind::kByteText},
      {"main.cpp", PreviewKind::kByteText},
      {"weird.xyz", PreviewKind::kWeb, "", "text/html"},
      {"noext", PreviewKind::kVideo, "", "video/mp4"},
      {"noext", PreviewKind::kAudio, "", "audio/ogg"},
      {"prog", PreviewKind::kEmptyText, "", "application/x-sharedlib"},
      // The extension outranks the type: a page is never run as a program.
      {"a.txt", PreviewKind::kText, "", "application/x-executable"},
      {"Photos", PreviewKind::kNone, "", "", 'f'},
      {"x.jpg", PreviewKind::kByteText, "", "", 'b'},
      {"Shopping", PreviewKind::kMemo, "", "", 'm'},
      {"Archives\\HD\\C:\\a.jpg", PreviewKind::kStored, "", "", 'i'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.mime);
    PreviewSubject subject;
    subject.name = c.name;
    subject.head = c.head;
    subject.mime = c.mime;
    subject.folder = c.flag == 'f';
    subject.memo = c.flag == 'm';
    subject.inImage = c.flag == 'i';
    subject.inZip = c.flag == 'z';
    subject.forceBytes = c.flag == 'b';
    EXPECT_EQ(PreviewKindOf(subject, QtPictures), c.kind);
  }
}

// The extension comes from the last component, split on both "/" and "\\". It is lower-cased and
// kept with its dot. A component with no dot yields "." rather than empty, and a name starting
// with a dot is all extension.
TEST(PreviewKindTest, ExtensionIsTheLastDotOfTheLastComponent) {
  EXPECT_EQ(PreviewExtension("a.b.TXT"), ".txt");
  EXPECT_EQ(PreviewExtension("dir.d/file"), ".");
  EXPECT_EQ(PreviewExtension("C:\\x.y\\z"), ".");
  EXPECT_EQ(PreviewExtension(".bashrc"), ".bashrc");
}

// TextOfBytes reports through out-parameters whether every byte decoded as text and how many bytes
// it used. This wrapper drops the count, so the cut-at-the-end test calls TextOfBytes directly.
std::string Decode(std::string_view bytes, bool byteSafe, bool* allText = nullptr) {
  bool all = true;
  std::size_t used = 0;
  std::string text = TextOfBytes(bytes, byteSafe, all, used);
  if (allText != nullptr) *allText = all;
  return text;
}

TEST(PreviewTextTest, ByteSafeMarksZeroAndRealDotAndComesBack) {
  // The bytes are a, zero, b, a real dot, c and zero. The s suffix keeps the zero bytes inside the
  // std::string.
  const std::string bytes = "a\0b\xC2\xB7" "c\0"s;
  bool all = false;
  const std::string text = Decode(bytes, true, &all);
  // Each zero becomes the dot and the real dot becomes "(b!d)". The two stay distinct, so
  // BytesOfSafeText rebuilds the exact bytes.
  EXPECT_EQ(text, "a\xC2\xB7" "b(b!d)c\xC2\xB7");
  EXPECT_TRUE(all);
  EXPECT_EQ(BytesOfSafeText(text), bytes);
  // Without the byte-safe reader a zero byte stays a zero byte.
  EXPECT_EQ(Decode("a\0"s, false), "a\0"s);
}

// A bad sequence gives one replacement per byte: an overlong form gives two and a surrogate gives
// three. Every case clears allText.
TEST(PreviewTextTest, InvalidBytesShowAsReplacementAndAreNotText) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF", "\xEF\xBF\xBD"},
      {"a\xC0\xAF", "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\x80z", "\xEF\xBF\xBDz"},
  };
  for (const auto& [bytes, text] : cases) {
    bool all = true;
    EXPECT_EQ(Decode(bytes, true, &all), text);
    EXPECT_FALSE(all);
  }
}

// Input that ends inside a multi-byte character, or inside what may be a mark, stops before it
// with used = 2. The tail is left for the next chunk and is not counted as non-text.
TEST(PreviewTextTest, CharacterOrMarkCutAtTheEndIsLeftForLater) {
  for (const std::string bytes : {"ab\xE2\x82", "ab(b!"}) {
    bool all = true;
    std::size_t used = 0;
    EXPECT_EQ(TextOfBytes(bytes, true, all, used), "ab");
    EXPECT_EQ(used, 2u);
    EXPECT_TRUE(all);
  }
}

// File text that already reads "(b!d)" is shown unchanged but clears allText, because
// BytesOfSafeText would turn it into a real dot. "(b!)" is not the mark and stays as written.
TEST(PreviewTextTest, FilesOwnMarkTextCannotComeBack) {
  bool all = true;
  EXPECT_EQ(Decode("x(b!d)y", true, &all), "x(b!d)y");
  EXPECT_FALSE(all);
  EXPECT_EQ(Decode("x(b!)y", true, &all), "x(b!)y");
}

// kNone means there is no break, and kLf or kCrLf means every break is alike. A mix, or any lone
// CR, gives kMixed. WithoutCr and WithCrLf round-trip a CRLF text, empty lines included.
TEST(PreviewTextTest, LineEndsDecideWhetherATextComesBack) {
  const std::pair<const char*, LineEnds> cases[] = {
      {"", LineEnds::kNone},         {"one line", LineEnds::kNone},
      {"a\nb\n", LineEnds::kLf},     {"a\r\nb\r\n", LineEnds::kCrLf},
      {"a\r\nb\n", LineEnds::kMixed}, {"a\rb", LineEnds::kMixed},
      {"a\r", LineEnds::kMixed},
  };
  for (const auto& [text, ends] : cases) EXPECT_EQ(LineEndsOf(text), ends) << text;
  EXPECT_EQ(WithoutCr("a\r\nb\r\n"), "a\nb\n");
  EXPECT_EQ(WithCrLf(WithoutCr("a\r\n\r\nb")), "a\r\n\r\nb");
}

// The folder name carries the process id, so test processes running side by side do not share
// files.
class PreviewFileTest : public ::testing::Test {
 protected:
  fs::path dir_ = fs::temp_directory_path() / ("kavo-preview-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  // The bytes are written in binary mode, so no line-end translation changes them. The temporary
  // stream closes at the end of the statement, so the file is complete before its path is
  // returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(PreviewFileTest, RandomBytesAcrossChunkEdgesComeBackExactly) {
  // A fixed seed gives the same byte mix on every run.
  std::mt19937 random(7);
  std::string bytes;
  // Valid text with zeros and dots, long enough to cross the reader's chunks.
  const std::string pieces[] = {"x", "\0"s, "\xC2\xB7", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\n"};
  while (bytes.size() < 300000) bytes += pieces[random() % std::size(pieces)];
  // 300,000 bytes of one- to four-byte characters, zeros and dots cross the chunk edges at many
  // offsets. The second argument turns on byte-safe reading.
  const PreviewText read = ReadPreviewText(Write("r.bin", bytes), true);
  ASSERT_TRUE(read.error.empty());
  EXPECT_TRUE(read.Savable());
  EXPECT_EQ(BytesOfSafeText(read.text), bytes);
}

// With a 30,000-byte limit on a 1,000,000-byte file, the reader stops at the limit. 30,000 /
// 1,000,000 is 3%, and the notice carrying that percentage is appended to the text.
TEST_F(PreviewFileTest, LargeFileShowsItsFirstPartAndTheNotice) {
  const std::string path = Write("big.bin", std::string(1000000, 'a'));
  const PreviewText read = ReadPreviewText(path, true, 30000);
  EXPECT_FALSE(read.complete);
  EXPECT_FALSE(read.Savable());
  EXPECT_EQ(read.readBytes, 30000u);
  EXPECT_EQ(read.LoadedPercent(), 3);
  EXPECT_EQ(read.text, std::string(30000, 'a') + IncompleteNotice(3));
  EXPECT_EQ(IncompleteNotice(3), "\n\n<File loading time was exceeded. Only 3% of the file was loaded.>");
  EXPECT_EQ(IncompleteTitle(3), "Only 3% Loaded");
}

// With stop already set, the reader gives up at once and complete stays false. kPreviewTextBytes
// and kPreviewTextTime are passed only to reach the stop parameter.
TEST_F(PreviewFileTest, StopAndMissingFileGiveNoText) {
  std::atomic<bool> stop{true};
  const PreviewText stopped = ReadPreviewText(Write("s.txt", "hello"), false,
                                              kPreviewTextBytes, kPreviewTextTime, &stop);
  EXPECT_FALSE(stopped.complete);
  const PreviewText missing = ReadPreviewText((dir_ / "none").string(), false);
  EXPECT_FALSE(missing.error.empty());
  EXPECT_TRUE(missing.text.empty());
  // A folder cannot be read as a file, so it reports an error just as a missing path does.
  const PreviewText folder = ReadPreviewText(dir_.string(), false);
  EXPECT_FALSE(folder.error.empty());
  // An empty file reads as complete, empty text that can be saved.
  const PreviewText empty = ReadPreviewText(Write("e.txt", ""), false);
  EXPECT_TRUE(empty.Savable());
  EXPECT_EQ(empty.text, "");
}

// At the real end of the file no later chunk can finish a cut character. It shows as one
// replacement and clears allText. A cut "(b!" stays as written and keeps the text savable.
TEST_F(PreviewFileTest, CutCharacterAtTheFileEndIsNotText) {
  const PreviewText read = ReadPreviewText(Write("cut.txt", "ab\xE2\x82"), false);
  EXPECT_TRUE(read.complete);
  EXPECT_FALSE(read.allText);
  EXPECT_EQ(read.text, "ab\xEF\xBF\xBD");
  const PreviewText mark = ReadPreviewText(Write("mark.txt", "ab(b!"), true);
  EXPECT_TRUE(mark.Savable());
  EXPECT_EQ(mark.text, "ab(b!");
}

constexpr Size kPanel{400, 300};

// A 4000×2000 picture scaled to the 400-pixel width is 200 high, centred with 50 pixels above it,
// and Zoom() gives the fitted scale negated, -0.1. A 40×30 picture stays at scale 1, centred at
// (180, 135), so Zoom() is -1.
TEST(PictureZoomTest, FittedKeepsTheRatioInTheMiddleAndNeverEnlarges) {
  PictureZoom zoom;
  const DrawPlan big = zoom.Plan({4000, 2000}, kPanel);
  EXPECT_EQ(big.target, (Rect{0, 50, 400, 200}));
  EXPECT_DOUBLE_EQ(zoom.Zoom(), -0.1);
  const DrawPlan small = zoom.Plan({40, 30}, kPanel);
  EXPECT_EQ(small.target, (Rect{180, 135, 40, 30}));
  EXPECT_DOUBLE_EQ(zoom.Zoom(), -1);
}

// At scale 0.1 with the target at y 50, panel point (100, 100) maps to (100 / 0.1, 50 / 0.1) =
// (1000, 500). A left click multiplies the zoom by 1.6 to give 0.16 and centres that point. Click
// returns no message on success. The right click divides by 1.6 to return to 0.1.
TEST(PictureZoomTest, ClickZoomsAroundThePointAndRightClickZoomsOut) {
  PictureZoom zoom;
  const Size picture{4000, 2000};
  zoom.Plan(picture, kPanel);
  // The panel point (100, 100) is picture point (1000, 500).
  ASSERT_FALSE(zoom.Click(100, 100, true, picture, kPanel));
  EXPECT_DOUBLE_EQ(zoom.Zoom(), 0.16);
  const DrawPlan plan = zoom.Plan(picture, kPanel);
  // That point is now in the middle of the panel.
  const double scale = plan.target.width / plan.source.width;
  EXPECT_NEAR(plan.source.x + (200 - plan.target.x) / scale, 1000, 1e-6);
  EXPECT_NEAR(plan.source.y + (150 - plan.target.y) / scale, 500, 1e-6);
  ASSERT_FALSE(zoom.Click(200, 150, false, picture, kPanel));
  EXPECT_DOUBLE_EQ(zoom.Zoom(), 0.1);
}

TEST(PictureZoomTest, ZoomStopsAtTheLimitWithItsMessage) {
  PictureZoom zoom;
  const Size picture{40, 30};
  zoom.Plan(picture, kPanel);
  // The loop runs until Click returns a refusal. The cap of 100 stops a zoom that never refuses.
  int clicks = 0;
  std::optional<std::string> refused;
  while (!(refused = zoom.Click(200, 150, true, picture, kPanel)) && clicks < 100) ++clicks;
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, kZoomLimitText);
  // 1.6^7 = 26.8 shows 11 pixels of a 300-pixel-high panel; the eighth click would show 7.
  EXPECT_EQ(clicks, 7);
  EXPECT_NEAR(zoom.Zoom(), std::pow(1.6, 7), 1e-9);
}

// Dragging 32 panel pixels at zoom 0.16 shifts the offset by 32 / 0.16 = 200 picture pixels, with
// the sign reversed.
TEST(PictureZoomTest, DragMovesWithThePointerAndSmallPicturesStayCentred) {
  PictureZoom zoom;
  const Size picture{4000, 2000};
  zoom.Plan(picture, kPanel);
  ASSERT_FALSE(zoom.Click(200, 150, true, picture, kPanel));
  const double x = zoom.OffsetX();
  zoom.Drag(32, 0, picture, kPanel);  // dragged right: the picture moves right
  EXPECT_DOUBLE_EQ(zoom.OffsetX(), x - 32 / 0.16);
  // A 40×30 picture at zoom 1.6 is 64×48 panel pixels: it stays in the middle.
  PictureZoom small;
  small.Plan({40, 30}, kPanel);
  ASSERT_FALSE(small.Click(0, 0, true, {40, 30}, kPanel));
  small.Drag(50, 50, {40, 30}, kPanel);
  const DrawPlan plan = small.Plan({40, 30}, kPanel);
  EXPECT_NEAR(plan.target.x + plan.target.width / 2, 200, 1e-6);
  EXPECT_NEAR(plan.target.y + plan.target.height / 2, 150, 1e-6);
}

}  // namespace
}  // namespace kavo::window
