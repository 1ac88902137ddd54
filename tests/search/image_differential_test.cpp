// The engine against a plain model. Random trees (letter case, siblings that differ only in
// case, non-ASCII, characters Windows forbids, long names, deep paths, zip archives with
// nested folders) are made into a drive and imaged; random searches and listings must give
// row for row what a plain walk of the tree and a plain matcher written here give.
//
// Every failure names its seed and the search: rerun with --gtest_filter='*Seed_N'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/platform_env.h"
#include "search/image_builder.h"
#include "search/place_listing.h"
#include "search/search_driver.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::TempFolder;
using testing_support::ScriptedPrompter;
using testing_support::TempHome;
using testing_support::WriteFile;
using testing_support::ZipFileEntry;

// Each seed drives one complete, independent run with its own tree, image, searches and listings;
// the instantiation at the end turns each seed into a test named Seed_N.
constexpr std::uint32_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};
constexpr int kSearchesPerSeed = 60;
constexpr int kListingsPerSeed = 25;
// Report keeps counting differences past this many but prints only the first ones.
constexpr int kMostFailuresShown = 5;

// ---- Text, written here without the engine's helpers --------------------------------------

std::u32string Chars(std::string_view utf8) {  // the generated texts are valid UTF-8
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
    // otherwise four; the lead keeps its payload bits and each continuation byte adds six more.
    // For é, bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9. Nothing is validated, hence the
    // valid-input rule.
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

std::string Utf8(std::u32string_view chars) {
  std::string out;
  for (const char32_t c : chars) {
    // Encodes by range: one byte below 0x80, two below 0x800, three below 0x10000, four above;
    // U+E9 becomes C3 A9.
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Lower case for the letters the generator uses: ASCII, Latin-1 and Greek capitals.
char32_t Lower(char32_t c) {
  // Capitals move up by 0x20 to their lower case, e.g. 'A' 0x41 becomes 0x61; the single excluded
  // code in each non-ASCII range is returned unchanged, as are characters outside the ranges such
  // as ß or the CJK ones.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)) {
    return c + 0x20;
  }
  return c;
}

char32_t Upper(char32_t c) {
  // Mirror of Lower over the lower-case ranges, so Upper returns the original for every character
  // Lower changes.
  if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2)) {
    return c - 0x20;
  }
  return c;
}

std::u32string Lowered(std::u32string s) {
  for (char32_t& c : s) c = Lower(c);
  return s;
}

// A host name as the program names it: the characters a Windows name cannot hold become
// U+F000 + their code.
std::string Logical(std::string_view host) {
  std::u32string chars = Chars(host);
  for (char32_t& c : chars) {
    // A colon in a host name, for instance, becomes U+F03A, so none of these characters is left in
    // a logical path part.
    if (std::u32string_view(U"\\:*?\"<>|").find(c) != std::u32string_view::npos) c += 0xF000;
  }
  return Utf8(chars);
}

// "like": "*" any run, "?" one character, "#" one digit, "[...]" one listed character ("!"
// negates, "a-z" a range, "-" first or last is plain, "[]" stands for no character), an
// unclosed "[" is itself. Plain recursion over (pattern place, text place), each pair once.
class Like {
 public:
  // seen_ holds one cell per (pattern index, text index) pair, end positions included; it is sized
  // from p_ and t_, which works only because they are declared before it.
  Like(const std::u32string& pattern, const std::u32string& text)
      : p_(pattern), t_(text), seen_((p_.size() + 1) * (t_.size() + 1), kUnknown) {}
  bool Matches() { return At(0, 0); }

 private:
  // Marks a pair not yet computed; computed pairs hold 1 for a match and 0 for none.
  static constexpr char kUnknown = 2;

  bool At(std::size_t pi, std::size_t ti) {
    // Memoizing means each pair is computed at most once, so star-heavy patterns cost about
    // (pattern + 1) × (text + 1) steps instead of exponential backtracking.
    char& seen = seen_[pi * (t_.size() + 1) + ti];
    if (seen == kUnknown) seen = Compute(pi, ti) ? 1 : 0;
    return seen == 1;
  }

  bool Compute(std::size_t pi, std::size_t ti) {
    if (pi == p_.size()) return ti == t_.size();
    const char32_t c = p_[pi];
    // A star either matches nothing and moves on in the pattern, or takes one text character and
    // stays where it is.
    if (c == U'*') return At(pi + 1, ti) || (ti < t_.size() && At(pi, ti + 1));
    if (c == U'[') {
      std::size_t start = pi + 1;
      const bool negated = start < p_.size() && p_[start] == U'!';
      if (negated) ++start;
      const std::size_t close = p_.find(U']', start);
      if (close != std::u32string::npos) {
        // An empty list '[]' consumes no text; '[!]' goes on to the next line, where Listed finds
        // nothing, so it matches any single character.
        if (close == start && !negated) return At(close + 1, ti);
        return ti < t_.size() && Listed(start, close, t_[ti]) != negated && At(close + 1, ti + 1);
      }
    }
    // An unclosed '[' falls through to here and is compared as a literal character.
    if (ti == t_.size()) return false;
    if (c == U'?') return At(pi + 1, ti + 1);
    if (c == U'#') return t_[ti] >= U'0' && t_[ti] <= U'9' && At(pi + 1, ti + 1);
    return c == t_[ti] && At(pi + 1, ti + 1);
  }

  bool Listed(std::size_t from, std::size_t to, char32_t c) const {
    for (std::size_t k = from; k < to;) {
      // A range needs a character on both sides of '-', so a '-' first or last in the list is
      // plain; in '[a-c]' every code from a to c matches.
      if (k + 2 < to && p_[k + 1] == U'-') {
        if (c >= p_[k] && c <= p_[k + 2]) return true;
        k += 3;
      } else {
        if (c == p_[k]) return true;
        ++k;
      }
    }
    return false;
  }

  // References to the caller's strings: a Like must not outlive the pattern and text it was built
  // from, which holds in Matches, where it is a temporary.
  const std::u32string& p_;
  const std::u32string& t_;
  std::vector<char> seen_;
};

bool Matches(const std::u32string& pattern, const std::u32string& text) {
  return Like(pattern, text).Matches();
}

// What a typed text stands for with the wildcard options off: the list of patterns split at
// ";", a file-type filter ("music (*.mp3;*.wma)") standing for the list in its parentheses.
std::vector<std::u32string> PatternsOf(std::string_view typed) {
  // Case is folded first, to match the folded names the model compares against.
  std::u32string text = Lowered(Chars(typed));
  while (!text.empty() && text.front() == U' ') text.erase(text.begin());
  while (!text.empty() && text.back() == U' ') text.pop_back();
  // A trailing parenthesized list with a ';' between two dotted patterns marks a filter; 'music
  // (*.mp3;*.wma)' keeps '*.mp3;*.wma', the text from just after the first '(' up to, not
  // including, the last character.
  if (Matches(U"*(*.*;*.*)", text)) {
    const std::size_t open = text.find(U'(');
    text = text.substr(open + 1, text.size() - open - 2);
  }
  std::vector<std::u32string> patterns;
  // Splits at every ';' and keeps empty pieces; with no ';' left, substr up to npos takes the
  // rest, so an empty text yields one empty pattern.
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = text.find(U';', start);
    patterns.push_back(text.substr(start, semicolon - start));
    if (semicolon == std::u32string::npos) return patterns;
    start = semicolon + 1;
  }
}

// ---- The tree ------------------------------------------------------------------------------

using Row = std::tuple<std::string, std::string, std::string, std::optional<std::uint64_t>>;

std::string Show(const Row& row) {
  const auto& [path, name, kind, size] = row;
  // A row as failure messages show it, with '-' where there is no size.
  return path + " | " + name + " | " + kind + " | " + (size ? std::to_string(*size) : "-");
}

// One item a search may find.
struct Item {
  std::string path;       // logical
  std::string name;       // logical, as a row shows it
  std::u32string folded;  // the host name, folded: what the model matches
  std::string kind;       // ResultKindWord
  std::optional<std::uint64_t> size;
  bool inArchive = false;  // only the image looks inside archives
};

struct ZipModel {
  fs::path host;
  std::string logical;                // "D:\a\b.zip"
  std::vector<ZipFileEntry> entries;  // raw names, "/"-separated
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed) {}

  // Below(0) returns 0 rather than taking a modulo by zero.
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : rng_() % n; }
  bool Chance(int percent) { return Below(100) < static_cast<std::uint32_t>(percent); }

  // A name of some length class, unique in `taken` (exact comparison).
  std::string Name(std::set<std::string>& taken, std::string_view extension = {}) {
    for (;;) {
      std::string name = Text(Length()) + std::string(extension);
      // Short-circuiting puts a name into taken only after it passes the other checks; the 200
      // limit counts UTF-8 bytes, while Length counts characters.
      if (name == "." || name == ".." || name.size() > 200 || !taken.insert(name).second) continue;
      return name;
    }
  }

  // The same name in other letter case, when it has letters that change.
  std::optional<std::string> CaseTwin(const std::string& name, std::set<std::string>& taken) {
    std::u32string chars = Chars(name);
    // Each character independently goes upper or lower; the twin is added to taken, so no later
    // name can repeat it.
    for (char32_t& c : chars) c = Chance(50) ? Upper(c) : Lower(c);
    std::string twin = Utf8(chars);
    if (twin == name || !taken.insert(twin).second) return std::nullopt;
    return twin;
  }

  std::string Text(std::size_t length) {
    static const std::vector<std::u32string> kGroups = {
        U"abcdefghijklmnopqrstuvwxyz",
        U"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        U"0123456789",
        U"éÉüÜñÑßωΩäÄ日本🎵",
        U"|<>:\"\\?*",
        U" .-_#[]!;+()'~,",
    };
    // The weights sum to 100 and are subtracted in turn, so a draw of 75 passes letters (50) and
    // capitals (20) with 5 left and lands in the digits; the fifth group holds the characters
    // Logical remaps.
    static const int kWeights[] = {50, 20, 10, 8, 6, 6};
    std::u32string out;
    while (out.size() < length) {
      std::uint32_t pick = Below(100);
      std::size_t group = 0;
      while (pick >= static_cast<std::uint32_t>(kWeights[group])) pick -= kWeights[group++];
      const std::u32string& chars = kGroups[group];
      out.push_back(chars[Below(static_cast<std::uint32_t>(chars.size()))]);
    }
    return Utf8(out);
  }

 private:
  std::size_t Length() {
    // Half the names are 1 to 8 characters long, a fifth 9 to 16, a fifth 17 to 40 and a tenth 41
    // to 80.
    const std::uint32_t kind = Below(10);
    if (kind < 5) return 1 + Below(8);    // short
    if (kind < 7) return 9 + Below(8);    // up to 16
    if (kind < 9) return 17 + Below(24);  // past 16
    return 41 + Below(40);                // past 40
  }

  std::mt19937 rng_;
};

class Tree {
 public:
  Tree(Generator& gen, const fs::path& root) : gen_(gen) {
    // folders_ starts with the root, then receives every generated folder and the 12 deep ones in
    // creation order; the test picks search containers and listings from it.
    folders_.push_back({root, "D:"});
    MakeFolder(root, "D:", 0);
    // One deep path whatever the draw.
    fs::path deep = root;
    std::string logical = "D:";
    // Twelve nested folders named deep0aB, deep1Ab and so on, with one file at the bottom.
    for (int depth = 0; depth < 12; ++depth) {
      const std::string name = "deep" + std::to_string(depth) + (depth % 2 ? "Ab" : "aB");
      deep /= name;
      logical += "\\" + Logical(name);
      fs::create_directories(deep);
      folders_.push_back({deep, logical});
    }
    WriteFile(deep / "bottom of the deep path.txt", "x");
  }

  struct Folder {
    fs::path host;
    std::string logical;
  };
  const std::vector<Folder>& Folders() const { return folders_; }
  const std::vector<ZipModel>& Zips() const { return zips_; }

 private:
  void MakeFolder(const fs::path& host, const std::string& logical, int depth) {
    std::set<std::string> taken;
    // Zero to six entries, each an archive with 15% chance, otherwise a file of 0 to 299 bytes
    // that gets a case twin 20% of the time.
    const int files = static_cast<int>(gen_.Below(7));
    for (int i = 0; i < files; ++i) {
      if (gen_.Chance(15)) {
        MakeZip(host, logical, taken);
        continue;
      }
      const std::string name = gen_.Name(taken, gen_.Chance(30) ? ".txt" : "");
      WriteFile(host / name, std::string(gen_.Below(300), 'f'));
      if (gen_.Chance(20)) {
        if (const auto twin = gen_.CaseTwin(name, taken)) WriteFile(host / *twin, "twin");
      }
    }
    const int depthLimit = 5;
    // Folders stop at depth 5; the first two levels get up to three children, deeper ones up to
    // two, plus any case twins. Folder names share taken with the files, so none repeats a file
    // name exactly.
    const int subFolders =
        depth >= depthLimit ? 0 : static_cast<int>(gen_.Below(depth < 2 ? 4 : 3));
    std::vector<std::string> names;
    for (int i = 0; i < subFolders; ++i) {
      names.push_back(gen_.Name(taken, gen_.Chance(5) ? ".zip" : ""));  // a folder may end so
      if (gen_.Chance(30)) {
        if (const auto twin = gen_.CaseTwin(names.back(), taken)) names.push_back(*twin);
      }
    }
    for (const std::string& name : names) {
      fs::create_directories(host / name);
      const std::string childLogical = logical + "\\" + Logical(name);
      folders_.push_back({host / name, childLogical});
      MakeFolder(host / name, childLogical, depth + 1);
    }
  }

  void MakeZip(const fs::path& folder, const std::string& logical, std::set<std::string>& taken) {
    // The archive's name also goes into the folder's taken set, so it cannot repeat a file or
    // folder name there.
    const std::string name = gen_.Name(taken, gen_.Chance(80) ? ".zip" : ".ZIP");
    ZipModel zip{folder / name, logical + "\\" + Logical(name), {}};
    if (gen_.Chance(10)) {  // a ".zip" that is no archive: the archive alone, no entries
      WriteFile(zip.host, "not an archive at all");
      zips_.push_back(std::move(zip));
      return;
    }
    // dirs lists archive directories as prefixes ending in '/', the root being the empty string;
    // names keeps entry names unique within the archive.
    std::vector<std::string> dirs = {""};
    std::set<std::string> names;
    const int entries = 1 + static_cast<int>(gen_.Below(9));
    for (int i = 0; i < entries; ++i) {
      std::string dir = dirs[gen_.Below(static_cast<std::uint32_t>(dirs.size()))];
      if (gen_.Chance(40)) {  // a new directory below it, sometimes a case twin of a sibling
        std::set<std::string> unused;
        std::string part = gen_.Name(unused);
        if (gen_.Chance(30)) part = Utf8(Lowered(Chars(part)));
        std::string made = dir + part + "/";
        if (gen_.Chance(40)) {
          // A twin directory is only added to dirs; it appears in the archive only if a later file
          // is placed in it.
          if (const auto twin = gen_.CaseTwin(part, unused)) dirs.push_back(dir + *twin + "/");
        }
        dirs.push_back(made);
        // With 40% chance the new directory also gets its own entry, an empty body under a name
        // ending in '/'.
        if (gen_.Chance(40) && names.insert(made).second) zip.entries.push_back({made, ""});
        dir = made;
      }
      std::set<std::string> unused;
      // Each name comes from a fresh set, so repeats can be drawn; the names check then skips a
      // file whose full path is already used.
      const std::string file = dir + gen_.Name(unused, gen_.Chance(40) ? ".txt" : "");
      if (!names.insert(file).second) continue;
      zip.entries.push_back({file, std::string(gen_.Below(200), 'z')});
    }
    WriteFile(zip.host, testing_support::ZipBytes(zip.entries));
    zips_.push_back(std::move(zip));
  }

  Generator& gen_;
  std::vector<Folder> folders_;
  std::vector<ZipModel> zips_;
};

bool EndsWithZip(const std::string& name) {
  // Compares the last four bytes with '.zip' ignoring case, so '.ZIP' archives count too, as do
  // folders and non-archive files named that way.
  return name.size() >= 4 && Utf8(Lowered(Chars(name.substr(name.size() - 4)))) == ".zip";
}

// "D:\\a\\b.zip/x/y" for the directory "x/y" of the archive D:\\a\\b.zip.
std::string ArchivePath(const ZipModel& zip, std::string_view dir) {
  std::string path = zip.logical;
  // Each '/'-separated part is appended after passing through Logical; for dir 'x/y' the loop adds
  // '/x', then '/y', and returns at the part with no slash.
  for (;;) {
    const std::size_t slash = dir.find('/');
    path += "/" + Logical(dir.substr(0, slash));
    if (slash == std::string_view::npos) return path;
    dir.remove_prefix(slash + 1);
  }
}

// The plain walk: every folder, file and archive below the root, and what the archives hold.
std::vector<Item> WalkItems(const fs::path& root, const std::vector<ZipModel>& zips) {
  std::vector<Item> items;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string relative = fs::relative(entry.path(), root).string();
    std::string logical = "D:";
    std::string name;
    // Each path part is remapped on its own; after the loop name holds the last part.
    for (const fs::path& part : fs::path(relative)) {
      name = part.string();
      logical += "\\" + Logical(name);
    }
    Item item{logical, Logical(name), Lowered(Chars(name)), "folder", std::nullopt};
    if (!entry.is_directory()) {
      // A file named like an archive counts as kind zip even when it holds no archive.
      item.kind = EndsWithZip(name) ? "zip" : "file";
      item.size = entry.file_size();
    }
    items.push_back(std::move(item));
  }
  for (const ZipModel& zip : zips) {
    std::set<std::string> lineDirs;  // directories that get a line: the part before a last "/"
    for (const ZipFileEntry& entry : zip.entries) {
      // Only the directory right before an entry's last '/' gets a line: 'x/y/f.txt' adds 'x/y'
      // but not 'x', and a directory entry 'x/' adds 'x'.
      const std::size_t slash = entry.name.rfind('/');
      if (slash != std::string::npos) lineDirs.insert(entry.name.substr(0, slash));
      if (entry.name.ends_with('/')) continue;
      const std::string leaf = entry.name.substr(slash == std::string::npos ? 0 : slash + 1);
      // An entry's path joins its folder with a backslash: in archive D:\a\b.zip, 'x/y/f.txt'
      // becomes D:\a\b.zip/x/y\f.txt and a root entry 'f.txt' becomes D:\a\b.zip\f.txt.
      const std::string folder =
          slash == std::string::npos ? zip.logical : ArchivePath(zip, entry.name.substr(0, slash));
      items.push_back(Item{folder + "\\" + Logical(leaf), Logical(leaf), Lowered(Chars(leaf)),
                           "zipentry", entry.data.size(), true});
    }
    for (const std::string& dir : lineDirs) {
      const std::string leaf = dir.substr(dir.rfind('/') + 1);  // npos + 1: the whole
      items.push_back(Item{ArchivePath(zip, dir), Logical(leaf), Lowered(Chars(leaf)), "folder",
                           std::nullopt, true});
    }
  }
  return items;
}

// ---- Searches ------------------------------------------------------------------------------

struct CollectSink final : SearchResultSink {
  // Keeps every batch in arrival order; Search sorts the rows before comparing.
  std::vector<ResultRow> rows;
  void Deliver(std::vector<ResultRow> batch) override {
    std::move(batch.begin(), batch.end(), std::back_inserter(rows));
  }
};

struct Query {
  std::string typed;
  std::string container;  // a logical folder ("D:" for the whole drive)
  bool zipFiles = true;
  SearchMode mode = SearchMode::kInstant;

  std::string Describe() const {
    return "search \"" + typed + "\" in " + container + (zipFiles ? "" : " without zip entries") +
           (mode == SearchMode::kFullScan ? " (full scan)" : " (image)");
  }
};

// A typed text built from the names of the tree, so that most searches find something.
std::string RandomPattern(Generator& gen, const std::vector<Item>& items) {
  const Item& item = items[gen.Below(static_cast<std::uint32_t>(items.size()))];
  // The folded name is copied, and half the time some of its letters are raised to capitals, which
  // PatternsOf lowers again.
  std::u32string name = Chars(Utf8(item.folded));
  if (gen.Chance(50)) {  // the name as it was written, not folded
    std::u32string raw;
    for (const char32_t c : name) raw.push_back(gen.Chance(50) ? Upper(c) : c);
    name = raw;
  }
  std::size_t length;
  // The slice is short, 16 or more, or anywhere up to the whole name, then capped at the name's
  // length; start is drawn so the slice always fits.
  switch (gen.Below(3)) {
    case 0:
      length = 1 + gen.Below(3);  // short
      break;
    case 1:
      length = 16 + gen.Below(20);  // 16 and more
      break;
    default:
      length = 1 + gen.Below(static_cast<std::uint32_t>(name.size()));
  }
  length = std::min(length, name.size());
  const std::size_t start = gen.Below(static_cast<std::uint32_t>(name.size() - length + 1));
  std::u32string pattern;
  for (std::size_t i = start; i < start + length; ++i) {
    // Per character: 6% '?', 4% '*', 3% a two-character list of the character and x, 1% '#' in
    // place of a digit, otherwise the character itself.
    const std::uint32_t roll = gen.Below(100);
    if (roll < 6) {
      pattern += U'?';
    } else if (roll < 10) {
      pattern += U'*';
    } else if (roll < 13) {
      pattern += U"[" + std::u32string(1, name[i]) + U"x]";
    } else if (roll < 14 && name[i] >= U'0' && name[i] <= U'9') {
      pattern += U'#';
    } else {
      pattern += name[i];
    }
  }
  // A pattern covering the whole name is sometimes left bare to test exact matches; otherwise a
  // side cut off the name always gets a star, and an uncut side half the time.
  const bool wholeName = start == 0 && length == name.size() && gen.Chance(40);
  if (!wholeName) {
    if (start > 0 || gen.Chance(50)) pattern.insert(pattern.begin(), U'*');
    if (start + length < name.size() || gen.Chance(50)) pattern += U'*';
  }
  // 5% of patterns are random text, which may hold ';', brackets or wildcards of its own.
  if (gen.Chance(5)) pattern = Chars(gen.Text(1 + gen.Below(20)));  // anything at all
  return Utf8(pattern);
}

std::string RandomTyped(Generator& gen, const std::vector<Item>& items) {
  for (;;) {
    std::string typed = RandomPattern(gen, items);
    // 30% of typed texts join one or two more patterns with ';'.
    const int more = gen.Chance(30) ? 1 + static_cast<int>(gen.Below(2)) : 0;
    for (int i = 0; i < more; ++i) typed += ";" + RandomPattern(gen, items);
    std::string collapsed = typed;  // "**" is "*"
    // Each erase removes one star of a pair until no '**' remains, so '**.*' becomes '*.*' and is
    // drawn again.
    for (std::size_t at; (at = collapsed.find("**")) != std::string::npos;) collapsed.erase(at, 1);
    if (collapsed != "*.*") return typed;  // that one list means "folders only"
  }
}

std::vector<Row> Expected(const Query& query, const std::vector<Item>& items) {
  const std::vector<std::u32string> patterns = PatternsOf(query.typed);
  const bool image = query.mode == SearchMode::kInstant;
  std::vector<Row> rows;
  const std::string below = query.container + "\\";
  for (const Item& item : items) {
    // A search inside a folder covers what lies below it; the image also matches the folder's
    // own line, so the folder itself is found when its name matches.
    const bool inRange = item.path.starts_with(below) || (image && item.path == query.container);
    if (!inRange) continue;
    // Archive contents count only for the image, and only with zip files on.
    if (item.inArchive && (!image || !query.zipFiles)) continue;
    int times = 0;
    for (const std::u32string& pattern : patterns) {
      if (Matches(pattern, item.folded)) ++times;
    }
    // The image lists a match once per pattern that finds it, the walk once.
    if (!image) times = std::min(times, 1);
    for (int i = 0; i < times; ++i) rows.emplace_back(item.path, item.name, item.kind, item.size);
  }
  // Sorting on both sides turns the comparison into an exact multiset check, duplicate rows
  // included.
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Lines of the rows only one side has.
std::string Difference(const std::vector<Row>& expected, const std::vector<Row>& actual) {
  std::vector<Row> missing;
  std::vector<Row> extra;
  // Both inputs must be sorted; duplicates count, so a row expected twice and found once is
  // reported missing once.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                      std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                      std::back_inserter(extra));
  std::ostringstream out;
  for (const Row& row : missing) out << "  missing: " << Show(row) << "\n";
  for (const Row& row : extra) out << "  extra:   " << Show(row) << "\n";
  return out.str();
}

// ---- The test ------------------------------------------------------------------------------

class ImageDifferentialTest : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  ImageDifferentialTest() : drives_("D:=" + drive_.Path() + ":HD") {}

  std::vector<Row> Search(const Query& query) {
    SearchRequest request;
    request.text = query.typed;
    // The whole drive is searched as 'D:\'; any other container is passed as its logical folder
    // path.
    request.place = query.container == "D:" ? "D:\\" : query.container;
    request.options.selectedFolderOnly = true;
    // Wildcard and smart-extension options are off, so the typed text means what PatternsOf
    // models.
    request.options.wildCards = false;
    request.options.smartExtensions = false;
    request.options.zipFiles = query.zipFiles;
    request.mode = query.mode;
    request.remember = false;
    CollectSink sink;
    const SearchOutcome outcome = RunSearch(request, zio_, sio_, sink, progress_);
    EXPECT_EQ(outcome.status, SearchStatus::kDone) << query.Describe();
    std::vector<Row> rows;
    for (const ResultRow& row : sink.rows) {
      rows.emplace_back(row.path, row.name, std::string(ResultKindWord(row.kind)), row.size);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The image's listing of a place inside it ("D:\a\b", "D:\a\b.zip\dir").
  std::optional<std::vector<Row>> ImageListing(const std::string& logical) {
    // Listings go through the image's place, 'Archives\HD\' plus the logical path; a parse failure
    // or a status other than listed gives nullopt, which the test reports as listing nothing.
    const std::optional<Place> place = ParsePlace("Archives\\HD\\" + logical);
    if (!place) return std::nullopt;
    const PlaceListing listing = ListPlace(*place, {}, prompter_);
    if (listing.status != ListStatus::kListed) return std::nullopt;
    std::vector<Row> rows;
    for (const PlaceRow& row : listing.rows) {
      // Listing rows carry only names, so the path stays empty on both sides of the comparison.
      rows.emplace_back(std::string(), row.name, std::string(RowKindText(row.kind)), row.size);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  bool Report(const std::string& what, const std::vector<Row>& expected,
              const std::vector<Row>& actual) {
    if (expected == actual) return true;
    // Every difference is counted, but only the first kMostFailuresShown are printed.
    if (++failures_ <= kMostFailuresShown) {
      ADD_FAILURE() << "seed " << GetParam() << ": " << what << "\n"
                    << Difference(expected, actual);
    }
    return false;
  }

  // drive_ is declared before drives_, which maps D: to its path in the constructor.
  TempFolder drive_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  EzIO sio_{prompter_, "tester"};
  Progress progress_;
  int failures_ = 0;
};

// A real folder as the plain walk sees it.
std::vector<Row> FolderRows(const fs::path& folder) {
  std::vector<Row> rows;
  // Only the folder's direct children, remapped through Logical; a file named like an archive
  // counts as zip.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      rows.emplace_back(std::string(), Logical(name), "folder", std::nullopt);
    } else {
      rows.emplace_back(std::string(), Logical(name), EndsWithZip(name) ? "zip" : "file",
                        entry.file_size());
    }
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A directory of an archive ("" for its root): the files in it and the directories one level
// below it, also those that only appear on the way to a deeper name.
std::vector<Row> ArchiveRows(const ZipModel& zip, const std::string& dir) {
  std::set<std::string> folders;
  std::vector<Row> rows;
  for (const ZipFileEntry& entry : zip.entries) {
    // dir is either empty or ends with '/', as the test builds it, so the prefix test matches
    // whole directory parts.
    if (!entry.name.starts_with(dir)) continue;
    const std::string rest = entry.name.substr(dir.size());
    if (rest.empty()) continue;  // the directory's own entry
    const std::size_t slash = rest.find('/');
    // A name with no further '/' is a file here; otherwise its first part is a subdirectory,
    // listed once however many entries lie below it. For dir 'x/', 'x/a.txt' and 'x/y/z.txt' give
    // file a.txt and folder y.
    if (slash == std::string::npos) {
      rows.emplace_back(std::string(), Logical(rest), "file", entry.data.size());
    } else {
      folders.insert(rest.substr(0, slash));
    }
  }
  for (const std::string& folder : folders) {
    rows.emplace_back(std::string(), Logical(folder), "folder", std::nullopt);
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST_P(ImageDifferentialTest, SearchesAndListingsMatchAPlainWalk) {
  Generator gen(GetParam());
  const fs::path root(drive_.Path());
  const Tree tree(gen, root);
  // The image is built once per seed, before the walk, and every search and listing below reads
  // it.
  ASSERT_EQ(BuildImage(zio_, context_, "D:\\", {}, progress_).outcome, ImageBuildOutcome::kDone);
  const std::vector<Item> items = WalkItems(root, tree.Zips());
  ASSERT_FALSE(items.empty());

  for (int i = 0; i < kSearchesPerSeed; ++i) {
    Query query;
    query.typed = RandomTyped(gen, items);
    const auto& folders = tree.Folders();
    // Half the searches cover the whole drive, the rest a random folder, the deep ones included.
    query.container = gen.Chance(50)
                          ? "D:"
                          : folders[gen.Below(static_cast<std::uint32_t>(folders.size()))].logical;
    query.zipFiles = gen.Chance(70);
    // The same query is checked in both modes, through the image and by a full scan.
    for (const SearchMode mode : {SearchMode::kInstant, SearchMode::kFullScan}) {
      query.mode = mode;
      Report(query.Describe(), Expected(query, items), Search(query));
    }
  }

  for (int i = 0; i < kListingsPerSeed; ++i) {
    const auto& folders = tree.Folders();
    const Tree::Folder& folder = folders[gen.Below(static_cast<std::uint32_t>(folders.size()))];
    const std::optional<std::vector<Row>> listed = ImageListing(folder.logical);
    if (!listed) {
      ADD_FAILURE() << "seed " << GetParam() << ": ls " << folder.logical << " lists nothing";
      continue;
    }
    Report("ls " + folder.logical, FolderRows(folder.host), *listed);
  }
  for (const ZipModel& zip : tree.Zips()) {
    std::set<std::string> dirs = {""};
    for (const ZipFileEntry& entry : zip.entries) {
      // Every prefix up to and including a '/' is a directory to list, so 'x/y/f.txt' adds 'x/'
      // and 'x/y/'; a non-archive .zip keeps only the root, expected to list nothing.
      for (std::size_t at = entry.name.find('/'); at != std::string::npos;
           at = entry.name.find('/', at + 1)) {
        dirs.insert(entry.name.substr(0, at + 1));
      }
    }
    for (const std::string& dir : dirs) {
      std::string place = zip.logical;
      for (const fs::path& part : fs::path(dir)) {
        // A trailing '/' makes the path's last element empty, and that element is skipped.
        if (!part.empty()) place += "\\" + Logical(part.string());
      }
      const std::optional<std::vector<Row>> listed = ImageListing(place);
      if (!listed) {
        ADD_FAILURE() << "seed " << GetParam() << ": ls " << place << " lists nothing";
        continue;
      }
      Report("ls " + place, ArchiveRows(zip, dir), *listed);
    }
  }
  EXPECT_EQ(failures_, 0) << "seed " << GetParam() << " (only the first " << kMostFailuresShown
                          << " differences are shown)";
}

// Names each instance Seed_N, the name the rerun filter in the header uses.
INSTANTIATE_TEST_SUITE_P(Seeds, ImageDifferentialTest, ::testing::ValuesIn(kSeeds),
                         [](const auto& info) { return "Seed_" + std::to_string(info.param); });

}  // namespace
}  // namespace kavo::search
