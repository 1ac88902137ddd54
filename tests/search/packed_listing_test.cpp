#include "search/packed_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace kavo::search {
namespace {

using platform::FileTime;
using platform::FolderEntry;

std::vector<FolderEntry> Entries() {
  using std::chrono::nanoseconds;
  return {
      {"plain.txt", 0, 12, FileTime(nanoseconds(1'700'000'000'123'456'789)), false},
      {"a name longer than any short string keeps.mp3", platform::kAttrReparsePoint,
       std::numeric_limits<std::uint64_t>::max(), FileTime::max(), false},
      {"日本語 フォルダ", platform::kAttrDirectory, 0, FileTime::min(), true},
      {"", 0, 0, FileTime{}, false},
      {"before 1970", 0, 1, FileTime(nanoseconds(-1)), false},
  };
}

bool Same(const FolderEntry& a, const FolderEntry& b) {
  return a.name == b.name && a.attributes == b.attributes && a.size == b.size &&
         a.modified == b.modified && a.otherFileSystem == b.otherFileSystem;
}

// What goes in comes out, field by field, over an output that held other entries before.
TEST(PackedListingTest, EntriesComeBackAsTheyWent) {
  const std::vector<FolderEntry> entries = Entries();
  for (std::size_t n = 0; n <= entries.size(); ++n) {
    SCOPED_TRACE(n);
    const std::span<const FolderEntry> some(entries.data(), n);
    std::vector<FolderEntry> out(7, FolderEntry{"stale", 1, 2, FileTime{}, true});
    ASSERT_TRUE(UnpackListing(PackListing(some), out));
    ASSERT_EQ(out.size(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(Same(out[i], entries[i])) << entries[i].name;
  }
}

// Cut anywhere or with bytes added, a packed listing is refused and gives nothing.
TEST(PackedListingTest, ACutOrLongerTextIsRefused) {
  const std::string packed = PackListing(Entries());
  std::vector<FolderEntry> out;
  for (std::size_t cut = 0; cut < packed.size(); ++cut) {
    out = Entries();
    EXPECT_FALSE(UnpackListing(std::string_view(packed).substr(0, cut), out)) << cut;
    EXPECT_TRUE(out.empty());
  }
  EXPECT_FALSE(UnpackListing(packed + "x", out));
  std::string huge = packed;
  huge[3] = '\x7f';  // a count of about two billion
  EXPECT_FALSE(UnpackListing(huge, out));
}

}  // namespace
}  // namespace kavo::search
