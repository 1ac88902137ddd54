#include "search/zip_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stop_token>

#include "search/image_layout.h"
#include "search/zip_directory_format.h"
#include "search/zip_directory_lines.h"
#include "support/temp_home.h"
#include "support/zip_bytes.h"

namespace kavo {
namespace {

namespace il = image_layout;
using testing_support::Put16;
using testing_support::Put32;
using testing_support::ZipExtraBlock;
using testing_support::ZipUnicodePathBlock;

constexpr std::string_view kCode = "3\\a.zip";
// The archive file's own info line, as the builder writes it before the entries.
const std::string kArchiveInfo = il::InfoLine("999", "2020-01-01 00:00:00", il::kKindZip, "a.zip");

// 2021-03-04 05:06:08 as an MS-DOS packed date and time.
constexpr std::uint16_t kDosDate = (41 << 9) | (3 << 5) | 4;
constexpr std::uint16_t kDosTime = (5 << 11) | (6 << 5) | (8 / 2);
constexpr std::uint16_t kSizesAfterData = testing_support::kZipSizesAfterData;
constexpr std::uint16_t kUtf8Name = testing_support::kZipUtf8Name;

using TestEntry = testing_support::ZipFileEntry;
using testing_support::WriteZip;
using testing_support::ZipLayout;

ZipDirectory Read(std::string_view bytes, std::uint64_t* count = nullptr) {
  std::uint64_t local = 0;
  MemoryByteSource source(bytes);
  return ReadZipDirectory(source, {kCode, kArchiveInfo}, count != nullptr ? *count : local);
}

std::vector<TestEntry> Files(std::initializer_list<const char*> names) {
  std::vector<TestEntry> entries;
  for (const char* name : names) entries.push_back({name, "data of " + std::string(name)});
  return entries;
}

// ---- Reading the result back the way the image's readers do.

struct ParsedLine {
  std::uint64_t count = 0;
  std::string code;   // without ">"
  std::string value;  // the folder value
  std::vector<std::string> names;
};

std::vector<ParsedLine> ParseLines(std::string_view text) {
  std::vector<ParsedLine> lines;
  EXPECT_TRUE(text.starts_with("\r\n"));
  text.remove_prefix(std::min<std::size_t>(2, text.size()));
  while (!text.empty()) {
    const std::size_t end = std::min(text.find("\r\n"), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 2, text.size()));
    ParsedLine parsed;
    parsed.count = std::stoull(std::string(line.substr(0, 4)));
    line.remove_prefix(4);
    parsed.code = line.substr(0, line.find('>'));
    line.remove_prefix(parsed.code.size() + 1);
    parsed.value = line.substr(0, line.find('|'));
    line.remove_prefix(parsed.value.size() + 1);
    while (!line.empty()) {
      const std::size_t nameEnd = line.find(">|");
      parsed.names.emplace_back(line.substr(0, nameEnd));
      line.remove_prefix(std::min(nameEnd + 2, line.size()));
    }
    lines.push_back(std::move(parsed));
  }
  return lines;
}

// The name column of an ASCII name: the first 11 of its last 12 characters, in small letters
// (a line's code keeps the spelling its directory was first met with).
std::string TailColumn(std::string_view name) {
  std::string tail(name.size() < 12 ? name : name.substr(name.size() - 12, 11));
  tail.resize(11, ' ');
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](char ch) { return static_cast<char>(std::tolower(ch)); });
  return tail;
}

// Walks the lines as the lookup does: the info line of entry k of a line is line s + k of
// [archive's own line] + infoLines, s being the sum of the prefixes above. Every entry (ASCII
// names) must find its own info line there, and every line's position s + 0 its own line.
void ExpectEveryEntryLocated(const ZipDirectory& result) {
  std::vector<std::string> all{kArchiveInfo};
  all.insert(all.end(), result.infoLines.begin(), result.infoLines.end());
  std::size_t s = 0;
  for (const ParsedLine& line : ParseLines(result.lines)) {
    SCOPED_TRACE(line.code);
    ASSERT_LE(s + line.count, all.size());
    ASSERT_GE(line.count, line.names.size() + 1);
    const bool root = line.code == kCode;
    const std::string directory = root ? "" : line.code.substr(kCode.size() + 1) + "/";
    if (root) {
      EXPECT_EQ(all[s], kArchiveInfo);
    } else {
      EXPECT_EQ(TailColumn(all[s].substr(il::kNameColumn)), TailColumn(directory));
    }
    for (std::size_t k = 1; k <= line.names.size(); ++k) {
      EXPECT_EQ(all[s + k][il::kKindColumn], il::kKindZipEntry);
      EXPECT_EQ(TailColumn(all[s + k].substr(il::kNameColumn)),
                TailColumn(directory + line.names[k - 1]))
          << line.names[k - 1];
    }
    s += line.count;
  }
  EXPECT_EQ(s, all.size());
}

// ---- The walk.

TEST(ZipDirectoryTest, EntriesBecomeLinesAndInfoLinesByteExact) {
  const testing_support::ZipImage zip =
      WriteZip({{"a.txt", "hello"}, {"sub/", ""}, {"sub/b.txt", "twelve bytes"}});
  std::uint64_t count = 7;
  const ZipDirectory result = Read(zip.bytes, &count);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.lines,
            "\r\n2   3\\a.zip>|a.txt>|"
            "\r\n2   3\\a.zip/sub>|b.txt>|");
  //             size       date-time             kind name
  const std::vector<std::string> info = {
      "5          2020-01-02 12:34:56   ^a.txt      ",
      "0          2020-01-02 12:34:56   ^sub/       ",
      "12         2020-01-02 12:34:56   ^sub/b.txt  ",
  };
  EXPECT_EQ(result.infoLines, info);
  EXPECT_EQ(count, 10u);
}

struct ShapeCase {
  const char* label;
  std::vector<TestEntry> entries;
  const char* lines;
  std::vector<std::string> infoNames;  // name columns of the info lines, in order
};

const ShapeCase kShapeCases[] = {
    {"empty archive", {}, "\r\n1   3\\a.zip>|", {}},
    // A directory without an entry of its own gets a made-up one at its line's first
    // position; its entries then sit after it although c.txt came later in the archive.
    {"interleaved",
     Files({"a.txt", "sub/b.txt", "c.txt"}),
     "\r\n3   3\\a.zip>|a.txt>|c.txt>|\r\n2   3\\a.zip/sub>|b.txt>|",
     {"a.txt", "c.txt", "sub/", "sub/b.txt"}},
    {"directory entry after its files",
     Files({"sub/b.txt", "sub/"}),
     "\r\n1   3\\a.zip>|\r\n2   3\\a.zip/sub>|b.txt>|",
     {"sub/", "sub/b.txt"}},
    // Only a directory part that some name ends in makes a line.
    {"nested without directory entries",
     Files({"x/y/z.txt"}),
     "\r\n1   3\\a.zip>|\r\n2   3\\a.zip/x/y>|z.txt>|",
     {"x/y/", "x/y/z.txt"}},
    {"directory entries alone",
     Files({"x/", "x/y/"}),
     "\r\n1   3\\a.zip>|\r\n1   3\\a.zip/x>|\r\n1   3\\a.zip/x/y>|",
     {"x/", "x/y/"}},
    // A repeated directory entry still counts, after the entries it would otherwise shift.
    {"directory entry twice",
     Files({"sub/", "sub/", "sub/b.txt"}),
     "\r\n1   3\\a.zip>|\r\n3   3\\a.zip/sub>|b.txt>|",
     {"sub/", "sub/b.txt", "sub/"}},
    // Codes are found without regard to case: one line, spelled as first met.
    {"directories differing in case",
     Files({"Sub/a.txt", "sub/b.txt"}),
     "\r\n1   3\\a.zip>|\r\n3   3\\a.zip/Sub>|a.txt>|b.txt>|",
     {"Sub/", "Sub/a.txt", "sub/b.txt"}},
    {"first appearance orders the lines",
     Files({"q/1", "p/2", "q/3"}),
     "\r\n1   3\\a.zip>|\r\n3   3\\a.zip/q>|1>|3>|\r\n2   3\\a.zip/p>|2>|",
     {"q/", "q/1", "q/3", "p/", "p/2"}},
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.label; }

class ZipShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ZipShapeTest, LinesAndInfoOrder) {
  const ShapeCase& c = GetParam();
  std::uint64_t count = 0;
  const ZipDirectory result = Read(WriteZip(c.entries).bytes, &count);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.lines, c.lines);
  std::vector<std::string> names;
  for (const std::string& line : result.infoLines) {
    ASSERT_EQ(line.size(), il::kInfoTextBytes);
    names.push_back(line.substr(il::kNameColumn, line.find_last_not_of(' ') + 1 - il::kNameColumn));
  }
  EXPECT_EQ(names, c.infoNames);
  EXPECT_EQ(count, c.entries.size());
  ExpectEveryEntryLocated(result);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ZipShapeTest, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(ZipDirectoryTest, MadeUpDirectoryLineHasNoSizeOrDate) {
  const ZipDirectory result = Read(WriteZip(Files({"sub/b.txt"})).bytes);
  ASSERT_EQ(result.infoLines.size(), 2u);
  EXPECT_EQ(result.infoLines[0], "0" + std::string(32, ' ') + "^sub/" + std::string(7, ' '));
}

TEST(ZipDirectoryTest, NotAnArchiveGivesTheRootLineOnlyAndSaysSo) {
  const std::string cases[] = {"", "PK", "not an archive at all, 37 bytes long",
                               std::string("\0\0\0\0PK\x05", 7)};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    std::uint64_t count = 0;
    const ZipDirectory result = Read(bytes, &count);
    EXPECT_EQ(result.error, ZipError::kNoEndRecord);
    EXPECT_EQ(result.errorOffset, bytes.size());
    EXPECT_EQ(result.lines, "\r\n1   3\\a.zip>|");
    EXPECT_TRUE(result.infoLines.empty());
    EXPECT_EQ(count, 0u);
  }
}

// ---- Archives as found in the wild.

std::string WithLe32At(std::string bytes, std::size_t at, std::uint32_t value) {
  std::string le;
  Put32(le, value);
  return bytes.replace(at, 4, le);
}

// 89 bytes of something else in front of the archive, as a self-extractor's stub.
const std::string kStub =
    "MZ" + std::string(39, '\x90') + "stub of a self-extracting archive!" + std::string(14, '\0');
static_assert(sizeof("stub of a self-extracting archive!") - 1 == 34);

const std::string kCp437Name =
    "Gr\x81\xE1"
    "e.txt";  // Grüße.txt in code page 437

std::string WildZip(std::vector<TestEntry> entries, ZipLayout layout = {}) {
  return WriteZip(entries, layout).bytes;
}

std::vector<TestEntry> ThreeFiles(std::string junkBeforeSecond = {},
                                  std::string junkBeforeThird = {}) {
  std::vector<TestEntry> entries = Files({"a.txt", "sub/b.txt", "c.txt"});
  entries[1].junkBefore = std::move(junkBeforeSecond);
  entries[2].junkBefore = std::move(junkBeforeThird);
  return entries;
}

// The second of ThreeFiles' entries told to be where no local header is.
std::string LyingDirectory() {
  const testing_support::ZipImage zip = WriteZip(ThreeFiles());
  const std::size_t secondCentralHeader = zip.centralAt + 46 + 5;
  return WithLe32At(zip.bytes, secondCentralHeader + 42, 0x7FFFFFFF);
}

struct WildCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> names;  // in listing order
  std::error_code error;
};

// The names are what Python's zipfile lists for the same bytes (namelist()), except where a
// comment says it refuses the archive as a whole.
std::vector<WildCase> WildCases() {
  const std::vector<std::string> three = {"a.txt", "sub/b.txt", "c.txt"};
  TestEntry unicode{kCp437Name, "u"};
  unicode.extra = ZipUnicodePathBlock(kCp437Name, "Grüße.txt");
  TestEntry stale{"Gruesse.txt", "u"};  // renamed by a tool that kept the old field
  stale.extra = ZipUnicodePathBlock(kCp437Name, "Grüße.txt");
  const testing_support::ZipImage whole = WriteZip(ThreeFiles());
  return {
      {"1 byte before", WildZip(ThreeFiles(), {.prefix = "x"}), three, {}},
      {"2 bytes before", WildZip(ThreeFiles(), {.prefix = "xy"}), three, {}},
      {"3 bytes before", WildZip(ThreeFiles(), {.prefix = "xyz"}), three, {}},
      {"89 bytes before", WildZip(ThreeFiles(), {.prefix = kStub}), three, {}},
      {"511 zero bytes before",
       WildZip(ThreeFiles(), {.prefix = std::string(511, '\0')}),
       three,
       {}},
      {"junk between entries", WildZip(ThreeFiles("junk!!", "PK\x03")), three, {}},
      {"junk put between entries later",
       WildZip(ThreeFiles("junk!!"), {.offsetsCountJunk = false}),
       three,
       {}},
      {"data after the end record",
       WildZip(ThreeFiles(), {.prefix = kStub, .trailer = "trailing data"}),
       three,
       {}},
      // Python refuses these: no end record.
      {"no central directory, junk between entries",
       WildZip(ThreeFiles("junk!!", "PK\x01"), {.centralDirectory = false}), three,
       ZipError::kNoEndRecord},
      {"cut archive",
       whole.bytes.substr(0, whole.spans[1].end - 2),
       {"a.txt"},
       ZipError::kDataBeyondEnd},
      {"unicode path field", WildZip({unicode}), {"Grüße.txt"}, {}},
      {"stale unicode path field", WildZip({stale}), {"Gruesse.txt"}, {}},
      // Python lists the name that leads nowhere as well.
      {"directory naming an entry that is not there",
       LyingDirectory(),
       {"a.txt", "c.txt"},
       ZipError::kEntryNotFound},
  };
}

void PrintTo(const WildCase& c, std::ostream* os) { *os << c.label; }

class ZipWildTest : public ::testing::TestWithParam<WildCase> {};

TEST_P(ZipWildTest, ListsWhatOtherReadersList) {
  const WildCase& c = GetParam();
  MemoryByteSource source(c.bytes);
  const ZipListing listing = ListZipEntries(source);
  std::vector<std::string> names;
  for (const ZipEntry& entry : listing.entries) {
    names.push_back(entry.name);
    EXPECT_LT(entry.headerAt, entry.dataEnd);
    EXPECT_LE(entry.dataEnd, c.bytes.size());
  }
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(listing.error, c.error) << listing.error.message();

  std::uint64_t count = 0;
  const ZipDirectory result = Read(c.bytes, &count);
  EXPECT_EQ(count, c.names.size());
  EXPECT_EQ(result.error, c.error);
  ExpectEveryEntryLocated(result);
}

INSTANTIATE_TEST_SUITE_P(Wild, ZipWildTest, ::testing::ValuesIn(WildCases()), [](const auto& info) {
  std::string name = info.param.label;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
  return name;
});

// The walk reads in blocks of 64 KiB and searches a few blocks at a time: a header that
// starts in one block and ends in the next, or lies after many blocks of junk, is found too.
TEST(ZipDirectoryTest, WithoutCentralDirectoryHeadersAreFoundAfterJunkOfAnyLength) {
  constexpr std::size_t kBlock = 64 * 1024;
  for (const std::size_t junk :
       {kBlock - 5, kBlock - 2, kBlock - 1, kBlock, 16 * kBlock + 3, 40 * kBlock + 1}) {
    SCOPED_TRACE(junk);
    std::vector<TestEntry> entries = Files({"a.txt", "b.txt"});
    entries[0].junkBefore = std::string(junk, 'P');  // a signature's first byte everywhere
    entries[1].junkBefore = "PK\x03" + std::string(junk, 'K');
    const std::string bytes = WriteZip(entries, {.centralDirectory = false}).bytes;
    MemoryByteSource source(bytes);
    const ZipListing listing = ListZipEntries(source);
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].headerAt, junk);
    EXPECT_EQ(listing.entries[1].name, "b.txt");
    EXPECT_EQ(listing.error, ZipError::kNoEndRecord);
  }
}

// The end record of `zip` replaced by a zip64 end record, its locator and an end record whose
// fields all say "see the zip64 record".
std::string WithZip64End(const testing_support::ZipImage& zip, std::size_t stubBytes,
                         std::uint64_t entries) {
  const std::size_t endAt = zip.bytes.size() - 22;
  std::string out = zip.bytes.substr(0, endAt);
  const auto put64 = [&out](std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
  };
  const std::size_t recordAt = out.size();
  Put32(out, 0x06064B50);
  put64(44);       // size of the rest of the record
  Put16(out, 45);  // made by
  Put16(out, 45);  // needed
  Put32(out, 0);   // disk
  Put32(out, 0);   // disk of the directory
  put64(entries);  // on this disk
  put64(entries);  // in all
  put64(endAt - zip.centralAt);
  put64(zip.centralAt - stubBytes);
  Put32(out, 0x07064B50);
  Put32(out, 0);  // disk of the zip64 record
  put64(recordAt - stubBytes);
  Put32(out, 1);  // disks
  Put32(out, 0x06054B50);
  Put16(out, 0xFFFF);
  Put16(out, 0xFFFF);
  Put16(out, 0xFFFF);
  Put16(out, 0xFFFF);
  Put32(out, 0xFFFFFFFF);
  Put32(out, 0xFFFFFFFF);
  Put16(out, 0);
  return out;
}

TEST(ZipDirectoryTest, Zip64EndRecordsGiveTheDirectory) {
  for (const std::string& stub : {std::string(), kStub}) {
    SCOPED_TRACE(stub.size());
    const testing_support::ZipImage zip = WriteZip(ThreeFiles(), {.prefix = stub});
    std::uint64_t count = 0;
    const ZipDirectory result = Read(WithZip64End(zip, stub.size(), 3), &count);
    EXPECT_FALSE(result.error) << result.error.message();
    EXPECT_EQ(result.lines, "\r\n3   3\\a.zip>|a.txt>|c.txt>|\r\n2   3\\a.zip/sub>|b.txt>|");
    EXPECT_EQ(count, 3u);
    // A count that disagrees with the directory.
    const ZipDirectory miscounted = Read(WithZip64End(zip, stub.size(), 4));
    EXPECT_EQ(miscounted.error, ZipError::kDamagedDirectory);
    EXPECT_EQ(miscounted.lines, result.lines);
  }
}

TEST(ZipDirectoryTest, ADirectoryThatDisagreesWithTheArchiveIsReported) {
  const testing_support::ZipImage zip = WriteZip(ThreeFiles());
  const std::size_t endAt = zip.bytes.size() - 22;
  const std::size_t centralHeaders[] = {zip.centralAt, zip.centralAt + 46 + 5,
                                        zip.centralAt + 2 * 46 + 5 + 9};
  struct {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;
    std::error_code error;
    std::size_t errorOffset;
  } const cases[] = {
      // The directory's start then falls in the data: the local headers are walked instead.
      {"directory size too large",
       WithLe32At(zip.bytes, endAt + 12, endAt - zip.centralAt + 4),
       {"a.txt", "sub/b.txt", "c.txt"},
       ZipError::kDamagedDirectory,
       endAt},
      {"header past the end",
       LyingDirectory(),
       {"a.txt", "c.txt"},
       ZipError::kEntryNotFound,
       centralHeaders[1]},
      {"data past the end",
       WithLe32At(zip.bytes, centralHeaders[1] + 20, 0x7FFFFFFF),
       {"a.txt", "c.txt"},
       ZipError::kDataBeyondEnd,
       zip.spans[1].start},
      {"directory broken off",
       WithLe32At(zip.bytes, centralHeaders[2], 0x12345678),
       {"a.txt", "sub/b.txt"},
       ZipError::kDamagedDirectory,
       centralHeaders[2]},
      {"entry count",
       WithLe32At(zip.bytes, endAt + 8, 0x00020002),
       {"a.txt", "sub/b.txt", "c.txt"},
       ZipError::kDamagedDirectory,
       endAt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryByteSource source(c.bytes);
    const ZipListing listing = ListZipEntries(source);
    std::vector<std::string> names;
    for (const ZipEntry& entry : listing.entries) names.push_back(entry.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(listing.error, c.error) << listing.error.message();
    EXPECT_EQ(listing.errorOffset, c.errorOffset);
  }
}

struct ListedNameCase {
  const char* label;
  std::string extra;
  std::string listed;
};

const ListedNameCase kListedNameCases[] = {
    {"no extra field", "", kCp437Name},
    {"matching field", ZipUnicodePathBlock(kCp437Name, "Grüße.txt"), "Grüße.txt"},
    {"after other blocks",
     ZipExtraBlock(0x5455, "\x01\0\0\0\0") + ZipExtraBlock(0x6375, "\x01\0\0\0\0comment") +
         ZipUnicodePathBlock(kCp437Name, "Grüße.txt"),
     "Grüße.txt"},
    {"crc of another name",
     ZipUnicodePathBlock("Gr\x81\xE1"
                         "e.TXT",
                         "Grüße.txt"),
     kCp437Name},
    {"version 2", ZipUnicodePathBlock(kCp437Name, "Grüße.txt", 2), kCp437Name},
    {"empty name", ZipUnicodePathBlock(kCp437Name, ""), kCp437Name},
    {"not utf-8",
     ZipUnicodePathBlock(kCp437Name,
                         "Gr\xFC\xDF"
                         "e.txt"),
     kCp437Name},
    {"shorter than its head", ZipExtraBlock(0x7075, "\x01\0\0"), kCp437Name},
    // A block claiming more bytes than the field has: neither it nor what follows is read.
    {"block past the end", ZipUnicodePathBlock(kCp437Name, "Grüße.txt").substr(0, 12), kCp437Name},
    {"block size past the end after a whole block",
     ZipExtraBlock(0x6375, "x") + "\x75\x70\xFF\xFF" + ZipUnicodePathBlock(kCp437Name, "G.txt"),
     kCp437Name},
    {"dangling bytes", ZipUnicodePathBlock(kCp437Name, "Grüße.txt") + "\x75", "Grüße.txt"},
};

TEST(ZipDirectoryTest, UnicodePathFieldNamesTheEntryOnlyWhenItVouchesForTheMainName) {
  EXPECT_EQ(zip_format::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(zip_format::Crc32(kCp437Name), testing_support::ZipCrc32(kCp437Name));
  for (const ListedNameCase& c : kListedNameCases) {
    SCOPED_TRACE(c.label);
    // The field's view ends where the extra field ends, so that reading past it shows.
    const std::string extra = c.extra;
    EXPECT_EQ(zip_format::ListedName(kCp437Name, extra), c.listed);
    // Through both ways of listing.
    TestEntry entry{kCp437Name, "x"};
    entry.extra = c.extra;
    for (const bool central : {true, false}) {
      const std::string bytes = WriteZip({entry}, {.centralDirectory = central}).bytes;
      MemoryByteSource source(bytes);
      const ZipListing listing = ListZipEntries(source);
      ASSERT_EQ(listing.entries.size(), 1u);
      EXPECT_EQ(listing.entries[0].name, zip_lines::DecodeEntryName(c.listed)) << central;
    }
  }
}

// ---- Names.

struct NameCase {
  const char* label;
  std::string raw;
  std::uint16_t flags;
  const char* lines;
};

const NameCase kNameCases[] = {
    {"utf-8 flagged",
     "Gr\xC3\xBC\xC3\x9F"
     "e.txt",
     kUtf8Name, "\r\n2   3\\a.zip>|Grüße.txt>|"},
    {"utf-8 unflagged",
     "Gr\xC3\xBC\xC3\x9F"
     "e.txt",
     0, "\r\n2   3\\a.zip>|Grüße.txt>|"},
    {"windows-1252",
     "Gr\xFC\xDF"
     "e \x80.txt",
     0, "\r\n2   3\\a.zip>|Grüße €.txt>|"},
    {"flag on bytes that are not utf-8", "\xFC.txt", kUtf8Name, "\r\n2   3\\a.zip>|ü.txt>|"},
    {"bar", "a|b.txt", 0, "\r\n2   3\\a.zip>|a\uF07Cb.txt>|"},
    {"greater-than", "a>b", 0, "\r\n2   3\\a.zip>|a\uF03Eb>|"},
    {"backslash", "x\\y.txt", 0, "\r\n2   3\\a.zip>|x\uF05Cy.txt>|"},
    {"line break", "two\r\nlines", 0, "\r\n2   3\\a.zip>|two\uF00D\uF00Alines>|"},
    {"nul", std::string("a\0b", 3), 0, "\r\n2   3\\a.zip>|a\uF000b>|"},
    {"bar in a directory", "we|rd/f.txt", 0,
     "\r\n1   3\\a.zip>|\r\n2   3\\a.zip/we\uF07Crd>|f.txt>|"},
    {"empty name", "", 0, "\r\n2   3\\a.zip>|>|"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class ZipNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ZipNameTest, NameReachesTheLineDecodedAndSafe) {
  const NameCase& c = GetParam();
  const ZipDirectory result = Read(WriteZip({{c.raw, "x", c.flags}}).bytes);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.lines, c.lines);
  for (const std::string& line : result.infoLines) {
    EXPECT_EQ(line.size(), il::kInfoTextBytes);
    EXPECT_EQ(line.find_first_of("\r\n|"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ZipNameTest, ::testing::ValuesIn(kNameCases), [](const auto& info) {
  std::string name = info.param.label;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
  return name;
});

struct ColumnCase {
  std::string name;
  std::string column;  // columns 34 to 45
};

const ColumnCase kColumnCases[] = {
    {"a.txt", "^a.txt      "},
    {"abcdefghijk", "^abcdefghijk"},           // 11: the whole name
    {"abcdefghijkl", "^abcdefghijk"},          // 12: all but the last
    {"0123456789abcdef.txt", "^89abcdef.tx"},  // the 12th-last to the 2nd-last
    {"dir/sub/longname.txt", "^longname.tx"},  // counted over the full name
    {"dir/sub/x.txt", "^ir/sub/x.tx"},
    // Characters, not bytes, are counted; the column then keeps whole characters that fit
    // in its 11 bytes.
    {"ééééééééééééé.txt", "^ééééé "},
    {"a\xC3\xA4"
     "bcdefghijklm",
     "^bcdefghijkl"},
};

TEST(ZipDirectoryTest, NameColumnShowsTheEndOfTheFullName) {
  for (const ColumnCase& c : kColumnCases) {
    SCOPED_TRACE(c.name);
    const ZipDirectory result = Read(WriteZip({{c.name, "", kUtf8Name}}).bytes);
    ASSERT_FALSE(result.infoLines.empty());
    const std::string& info = result.infoLines.back();
    EXPECT_EQ(info.size(), il::kInfoTextBytes);
    EXPECT_EQ(info.substr(il::kKindColumn), c.column);
  }
}

// ---- Dates.

struct DateCase {
  std::uint16_t date;
  std::uint16_t time;
  const char* text;
};

const DateCase kDateCases[] = {
    {kDosDate, kDosTime, "2021-03-04 05:06:08"},
    {(0 << 9) | (1 << 5) | 1, 0, "1980-01-01 00:00:00"},
    {(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, "2107-12-31 23:59:58"},
    {(44 << 9) | (2 << 5) | 29, 0, "2024-02-29 00:00:00"},  // leap year
    {(43 << 9) | (2 << 5) | 29, 0, ""},                     // no 29 February in 2023
    {(120 << 9) | (2 << 5) | 29, 0, ""},                    // 2100 is no leap year
    {0, 0, ""},                                             // month 0, day 0: no date recorded
    {(41 << 9) | (13 << 5) | 1, 0, ""},                     // month 13
    {(41 << 9) | (4 << 5) | 31, 0, ""},                     // 31 April
    {kDosDate, (24 << 11), ""},                             // hour 24
    {kDosDate, (60 << 5), ""},                              // minute 60
    {kDosDate, 30, ""},                                     // second 60
};

TEST(ZipDirectoryTest, DosDateTimesAreShownAsStoredOrNotAtAll) {
  for (const DateCase& c : kDateCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(zip_format::DosDateTimeText(c.date, c.time), c.text);
    TestEntry entry{"f", "", 0, true, c.date, c.time};
    const ZipDirectory result = Read(WriteZip({entry}).bytes);
    ASSERT_EQ(result.infoLines.size(), 1u);
    std::string column(c.text);
    column.resize(il::kKindColumn - il::kDateColumn, ' ');
    EXPECT_EQ(result.infoLines[0].substr(il::kDateColumn, column.size()), column);
  }
}

// ---- Sizes recorded after the data.

// Data that fools a walk searching for signatures: a header signature out of step with the
// four-byte grid, zeros, and a length that is no multiple of four.
// 18 bytes: the literal's own 16 and two NULs (a length past the literal read beyond it).
const std::string kTrickyData = std::string("xyPK\x03\x04zz\0\0\0\0PK\x01\x02\0\0", 18) + "tail!";

TEST(ZipDirectoryTest, SizesAfterTheDataComeFromTheCentralDirectory) {
  for (const bool signature : {true, false}) {
    SCOPED_TRACE(signature ? "descriptor with signature" : "descriptor without signature");
    const std::vector<TestEntry> entries = {
        {"a.bin", kTrickyData, kSizesAfterData, signature},
        {"sub/b.bin", kTrickyData + kTrickyData, kSizesAfterData, signature},
        {"c.txt", "plain"},
    };
    for (const std::string& stub : {std::string(), std::string("MZ\x90\0stub", 8)}) {
      std::uint64_t count = 0;
      const ZipDirectory result = Read(WriteZip(entries, {.prefix = stub}).bytes, &count);
      EXPECT_FALSE(result.error) << result.error.message();
      EXPECT_EQ(result.lines, "\r\n3   3\\a.zip>|a.bin>|c.txt>|\r\n2   3\\a.zip/sub>|b.bin>|");
      ASSERT_EQ(result.infoLines.size(), 4u);
      EXPECT_EQ(result.infoLines[0].substr(0, 11), "23         ");
      EXPECT_EQ(result.infoLines[1].substr(0, 11), "5          ");
      EXPECT_EQ(result.infoLines[3].substr(0, 11), "46         ");
      EXPECT_EQ(count, 3u);
    }
  }
}

TEST(ZipDirectoryTest, WithoutCentralDirectorySizesAfterDataComeFromTheDescriptors) {
  // The descriptor that follows the data is found by the size it gives matching the distance
  // to it, whatever signatures the data holds and however long it is, with or without the
  // descriptor's own signature. The archive is still reported: its directory is missing.
  for (const bool signature : {true, false}) {
    SCOPED_TRACE(signature ? "descriptor with signature" : "descriptor without signature");
    const std::vector<TestEntry> entries = {
        {"a.bin", kTrickyData, kSizesAfterData, signature},
        {"b.bin", "abcde", kSizesAfterData, signature},
        {"sub/c.bin", kTrickyData + "PK\x07\x08" + kTrickyData, kSizesAfterData, signature},
        {"d.txt", "plain"},
        {"e.bin", "", kSizesAfterData, signature},
    };
    const ZipDirectory result = Read(WriteZip(entries, {.centralDirectory = false}).bytes);
    EXPECT_EQ(result.error, ZipError::kNoEndRecord);
    EXPECT_EQ(result.lines,
              "\r\n5   3\\a.zip>|a.bin>|b.bin>|d.txt>|e.bin>|\r\n2   3\\a.zip/sub>|c.bin>|");
    std::vector<std::string> sizes;
    for (const std::string& line : result.infoLines) sizes.push_back(line.substr(0, 2));
    EXPECT_EQ(sizes, (std::vector<std::string>{"23", "5 ", "5 ", "0 ", "0 ", "50"}));
  }
}

TEST(ZipDirectoryTest, WithoutCentralDirectoryAnEntryWhoseDataNeverEndsEndsTheWalk) {
  const std::vector<TestEntry> entries = {{"a.txt", "plain"}, {"b.bin", "abc", kSizesAfterData}};
  const testing_support::ZipImage zip = WriteZip(entries, {.centralDirectory = false});
  // Without its descriptor.
  const ZipDirectory result = Read(std::string_view(zip.bytes).substr(0, zip.spans[1].end - 4));
  EXPECT_EQ(result.error, ZipError::kDataBeyondEnd);
  EXPECT_EQ(result.errorOffset, zip.spans[1].start);
  EXPECT_EQ(result.lines, "\r\n2   3\\a.zip>|a.txt>|");
}

// ---- Damage.

TEST(ZipDirectoryTest, DamagedHeadersEndTheWalkWithAnError) {
  const testing_support::ZipImage zip =
      WriteZip(Files({"a.txt", "b.txt"}), {.centralDirectory = false});
  const std::size_t second = zip.spans[1].start;
  struct {
    const char* label;
    std::string bytes;
    std::error_code error;
  } const cases[] = {
      {"compressed size past the end", WithLe32At(zip.bytes, second + 18, 0xFFFFFFF0),
       ZipError::kDataBeyondEnd},
      {"name past the end", WithLe32At(zip.bytes, second + 26, 0xFFFF), ZipError::kNameBeyondEnd},
      {"header cut", zip.bytes.substr(0, second + 20), ZipError::kTruncatedHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const ZipDirectory result = Read(c.bytes);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.errorOffset, second);
    EXPECT_EQ(result.lines, "\r\n2   3\\a.zip>|a.txt>|");
  }
}

std::string Zip64SizesBlock(std::uint64_t size) {
  std::string data;
  for (int i = 0; i < 2; ++i) {  // uncompressed, then compressed
    Put32(data, static_cast<std::uint32_t>(size));
    Put32(data, static_cast<std::uint32_t>(size >> 32));
  }
  return ZipExtraBlock(0x0001, data);
}

TEST(ZipDirectoryTest, Zip64SizesOfLocalHeadersAreUsedAndThoseThatWouldWrapRefused) {
  for (const std::uint64_t size : {std::uint64_t{5}, ~std::uint64_t{0}}) {
    SCOPED_TRACE(size);
    TestEntry entry{"big", "hello"};
    entry.extra = Zip64SizesBlock(size);
    std::string bytes = WriteZip({entry, {"next", ""}}, {.centralDirectory = false}).bytes;
    bytes.replace(18, 8, std::string(8, '\xFF'));  // sizes: see the zip64 field
    const ZipDirectory result = Read(bytes);
    if (size == 5) {
      EXPECT_EQ(result.error, ZipError::kNoEndRecord);
      EXPECT_EQ(result.lines, "\r\n3   3\\a.zip>|big>|next>|");
      EXPECT_EQ(result.infoLines[0].substr(0, 2), "5 ");
    } else {
      EXPECT_EQ(result.error, ZipError::kDataBeyondEnd);
      EXPECT_EQ(result.errorOffset, 0u);
      EXPECT_EQ(result.lines, "\r\n1   3\\a.zip>|");
    }
  }
}

// Cutting an archive anywhere lists the entries that were whole, exactly as the archive of
// those entries alone would, and always says the archive is damaged.
TEST(ZipDirectoryTest, EveryCutOfAnArchiveListsTheWholeHeadersBeforeIt) {
  const std::vector<TestEntry> entries = {
      {"a.txt", "first"}, {"sub/", ""}, {"sub/b.txt", "second entry"}, {"c", ""}, {"sub/d", "4"}};
  const testing_support::ZipImage zip = WriteZip(entries);
  for (std::size_t cut = 0; cut <= zip.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::size_t whole = 0;
    for (const testing_support::ZipEntrySpan& span : zip.spans) {
      if (span.end <= cut) ++whole;
    }
    const std::vector<TestEntry> kept(entries.begin(), entries.begin() + whole);
    std::uint64_t count = 0;
    const ZipDirectory result = Read(std::string_view(zip.bytes).substr(0, cut), &count);
    const ZipDirectory expected = Read(WriteZip(kept).bytes);
    EXPECT_EQ(result.lines, expected.lines);
    EXPECT_EQ(result.infoLines, expected.infoLines);
    EXPECT_EQ(bool(result.error), cut < zip.bytes.size()) << result.error.message();
    EXPECT_EQ(count, whole);
  }
}

// Each line's names in the cut archive are the first names of the same line in the whole one.
void ExpectListingPrefix(const ZipDirectory& cut, const ZipDirectory& whole) {
  const std::vector<ParsedLine> cutLines = ParseLines(cut.lines);
  const std::vector<ParsedLine> wholeLines = ParseLines(whole.lines);
  ASSERT_LE(cutLines.size(), wholeLines.size());
  for (std::size_t i = 0; i < cutLines.size(); ++i) {
    EXPECT_EQ(cutLines[i].code, wholeLines[i].code);
    ASSERT_LE(cutLines[i].names.size(), wholeLines[i].names.size());
    EXPECT_TRUE(std::equal(cutLines[i].names.begin(), cutLines[i].names.end(),
                           wholeLines[i].names.begin()));
  }
}

TEST(ZipDirectoryTest, EveryCutOfAnArchiveWithDescriptorsEndsWithAPrefix) {
  const std::vector<TestEntry> entries = {{"a.bin", kTrickyData, kSizesAfterData},
                                          {"sub/b.txt", "12345678", kSizesAfterData, false},
                                          {"sub/c", "plain"},
                                          {"d.bin", "abcd", kSizesAfterData}};
  const testing_support::ZipImage zip = WriteZip(entries);
  const ZipDirectory whole = Read(zip.bytes);
  ASSERT_FALSE(whole.error);
  ASSERT_EQ(whole.infoLines.size(), 5u);  // with the made-up "sub/"
  for (std::size_t cut = 0; cut <= zip.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const ZipDirectory result = Read(std::string_view(zip.bytes).substr(0, cut));
    ExpectListingPrefix(result, whole);
    for (const std::string& line : result.infoLines) EXPECT_EQ(line.size(), il::kInfoTextBytes);
  }
}

// ---- Long lines.

TEST(ZipDirectoryTest, LinesPastTheCountLimitContinueAndEveryEntryIsFound) {
  std::vector<TestEntry> entries;
  const auto add = [&entries](const std::string& prefix, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) entries.push_back({prefix + std::to_string(i), ""});
  };
  add("r", 10000);  // root: 1 + 10000 counts: 9999, then 1 + 2
  entries.push_back({"d/", ""});
  add("d/", 9998);  // exactly 9999: no continuation
  add("e/", 9999);  // made-up own line + 9999: 9999, then 1 + 1
  add("f/", 9998 * 2 + 1);
  entries.push_back({"f/", ""});  // late, but still the line's own entry
  entries.push_back({"f/", ""});  // unnamed: after the named entries
  entries.push_back({"f/", ""});

  std::uint64_t count = 0;
  const ZipDirectory result = Read(WriteZip(entries).bytes, &count);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(count, entries.size());
  const std::vector<ParsedLine> lines = ParseLines(result.lines);
  std::vector<std::string> heads;
  for (const ParsedLine& line : lines) {
    heads.push_back(std::to_string(line.count) + " " + line.code + ">" + line.value + "|");
  }
  EXPECT_EQ(heads,
            (std::vector<std::string>{"9999 3\\a.zip>|", "3 3\\a.zip>+|", "9999 3\\a.zip/d>|",
                                      "9999 3\\a.zip/e>|", "2 3\\a.zip/e>+|", "9999 3\\a.zip/f>|",
                                      "9999 3\\a.zip/f>+|", "4 3\\a.zip/f>+|"}));
  EXPECT_EQ(lines.back().names.size(), 1u);  // the last named entry; then the two unnamed

  // A continuation line's first position repeats its line's own info line.
  std::vector<std::string> all{kArchiveInfo};
  all.insert(all.end(), result.infoLines.begin(), result.infoLines.end());
  std::map<std::string, std::size_t> ownAt;
  std::size_t s = 0;
  for (const ParsedLine& line : lines) {
    ASSERT_LT(s, all.size());
    const auto [first, added] = ownAt.try_emplace(line.code, s);
    EXPECT_EQ(added, line.value.empty()) << line.code;
    EXPECT_EQ(all[s], all[first->second]) << line.code;
    s += line.count;
  }
  ExpectEveryEntryLocated(result);
}

// ---- Sources and stopping.

TEST(ZipDirectoryTest, ReadsAnArchiveFileByPath) {
  testing_support::TempHome home;
  home.WriteHostFile("a.zip", WriteZip(Files({"a.txt", "sub/b.txt"})).bytes);
  std::uint64_t count = 0;
  const ZipDirectory result =
      ReadZipDirectory(home.Logical() + "\\a.zip", {kCode, kArchiveInfo}, count);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.lines, "\r\n2   3\\a.zip>|a.txt>|\r\n2   3\\a.zip/sub>|b.txt>|");
  EXPECT_EQ(count, 2u);

  const ZipDirectory missing =
      ReadZipDirectory(home.Logical() + "\\gone.zip", {kCode, kArchiveInfo}, count);
  EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.lines, "\r\n1   3\\a.zip>|");
}

TEST(ZipDirectoryTest, StopRequestEndsTheWalkWithoutError) {
  std::stop_source stop;
  stop.request_stop();
  const Progress progress(stop.get_token());
  const std::string bytes = WriteZip(Files({"a.txt"})).bytes;
  MemoryByteSource source(bytes);
  std::uint64_t count = 0;
  const ZipDirectory result = ReadZipDirectory(source, {kCode, kArchiveInfo}, count, &progress);
  EXPECT_TRUE(result.stopped);
  EXPECT_FALSE(result.error);
  EXPECT_EQ(result.lines, "\r\n1   3\\a.zip>|");
}

// A source that fails after a number of bytes, as a vanishing drive does.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::string bytes, std::uint64_t failFrom)
      : bytes_(std::move(bytes)), failFrom_(failFrom) {}
  std::size_t ReadAt(std::uint64_t offset, std::span<char> out, std::error_code& ec) override {
    if (offset >= failFrom_) {
      ec = std::make_error_code(std::errc::io_error);
      return 0;
    }
    return MemoryByteSource(bytes_).ReadAt(offset, out, ec);
  }
  std::uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::uint64_t failFrom_;
};

TEST(ZipDirectoryTest, ReadFailureKeepsItsErrorCodeAndWhatWasRead) {
  // The first entry's data is longer than one read block, so the second header needs a read
  // of its own.
  const testing_support::ZipImage zip =
      WriteZip({{"a.bin", std::string(100000, 'a')}, {"b.txt", "b"}});
  FailingSource source(zip.bytes, zip.spans[1].start);
  std::uint64_t count = 0;
  const ZipDirectory result = ReadZipDirectory(source, {kCode, kArchiveInfo}, count);
  EXPECT_EQ(result.error, std::errc::io_error);
  EXPECT_EQ(result.errorOffset, zip.spans[1].start);
  EXPECT_EQ(result.lines, "\r\n2   3\\a.zip>|a.bin>|");
  EXPECT_EQ(count, 1u);
}

}  // namespace
}  // namespace kavo
