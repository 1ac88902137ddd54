/*
 * Checks BuildImage, which walks a mapped drive and stores its image as a record file and an -Info
 * file under Archives\<drive kind>. It builds through Temp files in the test home, guarded by
 * Temp.lock. Each test builds an image, then reads the host files back byte for byte or reopens
 * the image through EzIO, Find and ListPlace to show that it answers searches and listings. The
 * ScriptedPrompter supplies label answers and records every message and question. Other tests
 * cover stops, waiting on the lock, drives that are not ready, labels, continuation lines for huge
 * folders, unreadable folders and damaged archives.
 */
#include "search/image_builder.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <stop_token>

#include "platform/enumerate.h"
#include "platform/file_lock.h"
#include "platform/platform_env.h"
#include "search/image_lookup.h"
#include "search/place_listing.h"
#include "support/scripted_prompter.h"
#include "support/temp_home.h"
#include "support/tree_files.h"
#include "support/zip_bytes.h"

namespace kavo::search {
namespace {

namespace fs = std::filesystem;
using platform::testing_env::ScopedDrives;
using platform::testing_env::ScopedEnv;
using platform::testing_env::TempFolder;
using testing_support::kEmptyZip;
using testing_support::ScriptedPrompter;
using testing_support::SetTreeTime;
using testing_support::TempHome;
using testing_support::WriteFile;

constexpr time_t kTime = testing_support::kTreeTime;
constexpr const char* kDate = testing_support::kTreeDate;

// Builds one expected 45-column info line. The size starts at column 0, kDate takes 19 columns
// from 11, the kind character sits at 33, and up to 11 characters of the name start at 34; the
// rest are spaces, followed by CRLF. For example, Info("3", '.', "a.txt") has "3" at column 0 and
// "a.txt" in columns 34 to 38.
std::string Info(const std::string& size, char kind, const std::string& name) {
  std::string line(45, ' ');
  line.replace(0, size.size(), size);
  line.replace(11, 19, kDate);
  line[33] = kind;
  line.replace(34, std::min<std::size_t>(name.size(), 11), name.substr(0, 11));
  return line + "\r\n";
}

class ImageBuilderTest : public ::testing::Test {
 protected:
  // N: points at a folder that is never created, so it stands for a drive that is not ready; the
  // kind after each path, HD or RM, names the folder under Archives that the image goes to.
  ImageBuilderTest()
      : tz_("TZ", "UTC0"),
        drives_("D:=" + drive_.Path() + ":HD;E:=" + stick_.Path() + ":RM;N:=" + drive_.Path() +
                "/missing:HD") {
    tzset();
  }
  ~ImageBuilderTest() override { tzset(); }

  // Makes a 3-byte a.txt, the empty archive b.zip, an empty folder e and a folder s with an empty
  // c.txt; SetTreeTime gives all of them kTime so their info lines carry kDate.
  void MakeDrive() {
    WriteFile(fs::path(drive_.Path()) / "a.txt", "abc");
    WriteFile(fs::path(drive_.Path()) / "b.zip", kEmptyZip);
    fs::create_directories(fs::path(drive_.Path()) / "e");
    WriteFile(fs::path(drive_.Path()) / "s" / "c.txt", "");
    SetTreeTime(drive_.Path(), kTime);
  }

  ImageBuildResult BuildD(Progress& progress, const ImageBuildOptions& options = {}) {
    return BuildImage(zio_, context_, "D:\\", options, progress);
  }

  // The record file without its drive facts line, whose free space changes with the disk.
  std::string RecordWithoutFacts(const std::string& relative) {
    std::string text = home_.ReadHostFile(relative);
    // The drive facts line is found by its prefix and erased through its CRLF; without it the text
    // is returned unchanged.
    const std::size_t facts = text.find("    ::>|");
    if (facts != std::string::npos) text.erase(facts, text.find("\r\n", facts) + 2 - facts);
    return text;
  }

  ScopedEnv tz_;
  TempFolder drive_;
  TempFolder stick_;
  ScopedDrives drives_;
  TempHome home_;
  ScriptedPrompter prompter_;
  // prompter_ is declared before context_ and zio_, so it is constructed before they take a
  // reference to it.
  UtilityContext context_{prompter_};
  EzIO zio_{prompter_, "tester"};
  Progress progress_;
};

TEST_F(ImageBuilderTest, ImageOfAFixtureDriveIsByteExact) {
  MakeDrive();
  const ImageBuildResult result = BuildD(progress_);
  ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  // The name is the drive kind folder plus the drive letter.
  EXPECT_EQ(result.imageName, "Archives\\HD\\D");
  EXPECT_EQ(ListedText(result.counters), "Listed: 3 files(0 compressed) & 3 folders");
  // Each line starts with a four-column count of the folder name plus its files, then
  // '>|'-separated fields; root has one file (count 2), the zip has no entries listed (count 1),
  // and sub-folders get lines of their own.
  EXPECT_EQ(RecordWithoutFacts("Archives/HD/D.nvi"),
            "CS\r\n"  // the drive's file system keeps letter case
            "\r\n\r\n"
            "2   :_Root_:>|a.txt>|\r\n"
            "1   b.zip>|\r\n"
            "1   e>|\r\n"
            "2   s>|c.txt>|\r\n"
            "\r\n");
  // One info line per record field in the same order (root, a.txt, b.zip, e, s, c.txt); the root's
  // 25 is the sum of the file sizes 3, 22 and 0.
  EXPECT_EQ(home_.ReadHostFile("Archives/HD/D-Info.nvi"),
            "\r\n" + Info("25", '#', "") + Info("3", '.', "a.txt") + Info("22", '+', "b.zip") +
                Info("0", '_', "") + Info("0", '_', "") + Info("0", '.', "c.txt"));
  const std::string record = home_.ReadHostFile("Archives/HD/D.nvi");
  EXPECT_NE(record.find("|type>HD|serial>"), std::string::npos) << record;
  // Both Temp files are gone after a finished build.
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp.nvi"));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp-Info.nvi"));
  EXPECT_EQ(zio_.RecName(), "tester's settings");

  // The image answers searches.
  EzIO sio(prompter_, "tester");
  // SetStreamAs returns false when the image opens.
  ASSERT_FALSE(sio.SetStreamAs("Archives\\HD\\D"));
  const FindResult found = Find(sio, "", "*.txt", {});
  ASSERT_EQ(found.matches.size(), 2u);
  // The match's info is the stored 45 columns without the CRLF.
  EXPECT_EQ(found.matches[1].info, Info("0", '.', "c.txt").substr(0, 45));
}

// On a case-sensitive disk "dpkg" and "Dpkg", "pod" and "Pod" are different folders: the
// image keeps each spelling, every path a search returns exists as written, and each folder
// lists its own contents, also inside a zip archive.
TEST_F(ImageBuilderTest, ImageOfACaseSensitiveDriveKeepsCase) {
  const fs::path root(drive_.Path());
  for (const char* file : {"dpkg/info/status.txt", "perl5/Dpkg/Source/Patch.pm", "perl5/pod/a.pod",
                           "perl5/Pod/B.pod", "perl5/Pod/b.pod"}) {
    WriteFile(root / file, "x");
  }
  WriteFile(root / "perl5" / "docs.zip",
            testing_support::ZipBytes({{"Man/one.txt", "1"}, {"man/two.txt", "22"}}));
  ASSERT_EQ(BuildD(progress_).outcome, ImageBuildOutcome::kDone);

  EzIO sio(prompter_, "tester");
  ASSERT_FALSE(sio.SetStreamAs("Archives\\HD\\D"));
  // The image records that the drive keeps letter case.
  ASSERT_TRUE(sio.CaseSensitive());
  std::vector<std::string> files;
  for (const ImageMatch& match : Find(sio, "", "*.pm;*.pod;*.txt", {}).matches) {
    const std::string path = std::string(match.path) + std::string(match.file);
    files.push_back(path);
    // Members of docs.zip exist only inside the archive, so they are not checked on the host.
    if (path.find(".zip") != std::string::npos) continue;
    std::string host = path;
    std::replace(host.begin(), host.end(), '\\', '/');
    EXPECT_TRUE(fs::exists(root / host)) << path;
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"dpkg\\info\\status.txt",
                                             "perl5\\Dpkg\\Source\\Patch.pm", "perl5\\Pod\\B.pod",
                                             "perl5\\Pod\\b.pod", "perl5\\docs.zip/Man\\one.txt",
                                             "perl5\\docs.zip/man\\two.txt", "perl5\\pod\\a.pod"}));

  struct Listed {
    const char* place;
    std::vector<std::string> names;
  };
  const Listed listings[] = {
      {"perl5", {"Dpkg", "Pod", "docs.zip", "pod"}},
      {"perl5\\pod", {"a.pod"}},
      {"perl5\\Pod", {"B.pod", "b.pod"}},
      {"perl5\\docs.zip", {"Man", "man"}},
      {"perl5\\docs.zip\\Man", {"one.txt"}},
      {"perl5\\docs.zip\\man", {"two.txt"}},
  };
  for (const Listed& listed : listings) {
    SCOPED_TRACE(listed.place);
    // A place in an image is the image name followed by a drive-style path.
    const std::optional<Place> place = ParsePlace(std::string("Archives\\HD\\D:\\") + listed.place);
    ASSERT_TRUE(place);
    const PlaceListing listing = ListPlace(*place, {}, prompter_);
    ASSERT_EQ(listing.status, ListStatus::kListed) << listing.error;
    std::vector<std::string> names;
    for (const PlaceRow& row : listing.rows) names.push_back(row.name);
    std::sort(names.begin(), names.end());  // names equal but for case may come in any order
    EXPECT_EQ(names, listed.names);
  }
  // Folder lookup keeps case, so PERL5 does not find perl5.
  const std::optional<Place> wrongCase = ParsePlace("Archives\\HD\\D:\\PERL5\\pod");
  ASSERT_TRUE(wrongCase);
  EXPECT_EQ(ListPlace(*wrongCase, {}, prompter_).status, ListStatus::kNotFound);
}

TEST_F(ImageBuilderTest, StoppedRefreshLeavesThePreviousImageUntouched) {
  MakeDrive();
  ASSERT_EQ(BuildD(progress_).outcome, ImageBuildOutcome::kDone);
  const std::string before = home_.ReadHostFile("Archives/HD/D.nvi");
  const std::string infoBefore = home_.ReadHostFile("Archives/HD/D-Info.nvi");
  // A new file makes a finished build differ, so unchanged files show that the stopped one wrote
  // nothing.
  WriteFile(fs::path(drive_.Path()) / "new.txt", "new");
  std::stop_source stop;
  stop.request_stop();
  Progress stopped(stop.get_token());
  EXPECT_EQ(BuildD(stopped).outcome, ImageBuildOutcome::kStopped);
  EXPECT_EQ(home_.ReadHostFile("Archives/HD/D.nvi"), before);
  EXPECT_EQ(home_.ReadHostFile("Archives/HD/D-Info.nvi"), infoBefore);
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp.nvi"));
}

// Another process building through the same Temp files: this build waits for them, and a
// stop ends the wait.
TEST_F(ImageBuilderTest, ABuildWaitsWhileAnotherHoldsTheTempFiles) {
  using namespace std::chrono_literals;
  MakeDrive();
  // The test holds Temp.lock itself, standing in for another build.
  auto held = std::make_unique<platform::FileLock>(home_.Logical() + "\\Temp.lock");
  ASSERT_TRUE(held->TryTake());
  std::stop_source stop;
  Progress stoppable(stop.get_token());
  auto building = std::async(std::launch::async, [&] { return BuildD(stoppable).outcome; });
  // Still running after 300 ms shows the build is waiting on the lock.
  EXPECT_EQ(building.wait_for(300ms), std::future_status::timeout);
  stop.request_stop();
  ASSERT_EQ(building.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(building.get(), ImageBuildOutcome::kStopped);
  // The stopped build left no record.
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/HD/D.nvi"));

  Progress whole;
  building = std::async(std::launch::async, [&] { return BuildD(whole).outcome; });
  EXPECT_EQ(building.wait_for(300ms), std::future_status::timeout);
  // Releasing the lock lets the waiting build go on to the end.
  held.reset();
  ASSERT_EQ(building.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(building.get(), ImageBuildOutcome::kDone);
  EXPECT_TRUE(fs::exists(home_.HostPath() + "/Archives/HD/D.nvi"));
}

TEST_F(ImageBuilderTest, DriveThatIsNotReadyStoresNothing) {
  // N: is mapped to a missing folder, so it shows one message and stores nothing; the unmapped Q:
  // below fails instead.
  const ImageBuildResult result = BuildImage(zio_, context_, "N:\\", {}, progress_);
  EXPECT_EQ(result.outcome, ImageBuildOutcome::kNotReady);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0].text, "Drive N:\\ is not ready.");
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/HD/N.nvi"));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp.nvi"));
  EXPECT_EQ(BuildImage(zio_, context_, "Q:\\", {}, progress_).outcome, ImageBuildOutcome::kFailed);
}

TEST_F(ImageBuilderTest, ImagesOfOtherDrivesAreLabelled) {
  WriteFile(fs::path(stick_.Path()) / "song.mp3", "x");
  prompter_.inputs = {std::string("Holiday")};
  // A removable drive is labelled through the prompter; the offered name is the stick folder's
  // name.
  ImageBuildResult result = BuildImage(zio_, context_, "E:", {}, progress_);
  ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  EXPECT_EQ(result.imageName, "Archives\\RM\\Holiday");
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].prompt, "How do you want to label this new image?");
  EXPECT_EQ(prompter_.asked[0].title, "Snapshot completed");
  EXPECT_EQ(prompter_.asked[0].initial, fs::path(stick_.Path()).filename().string());

  // The same label again: No asks for another one; an empty answer cancels.
  prompter_.inputs = {std::string("Holiday"), std::string("")};
  prompter_.answers = {MsgAnswer::kNo};
  result = BuildImage(zio_, context_, "E:", {}, progress_);
  EXPECT_EQ(result.outcome, ImageBuildOutcome::kCancelled);
  EXPECT_EQ(prompter_.shown.back().text, "This image already exists, do you want to overwrite it?");
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp.nvi"));

  // A label given in the options is used without asking.
  result = BuildImage(zio_, context_, "E:", ImageBuildOptions{.label = "Given"}, progress_);
  EXPECT_EQ(result.imageName, "Archives\\RM\\Given");
}

// A typed label names one file in the kind folder: a path, "..", or a name with a
// forbidden character is refused and asked again, and nothing is written outside.
TEST_F(ImageBuilderTest, LabelsThatAreNoPlainNameAreAskedAgain) {
  WriteFile(fs::path(stick_.Path()) / "song.mp3", "x");
  // Each bad label gives one message and another question, so seven questions and six messages.
  const std::vector<std::string> bad = {"../escape", "..", "a\\b", "c/d", "x:y", "tab\there"};
  for (const std::string& label : bad) prompter_.inputs.emplace_back(label);
  prompter_.inputs.emplace_back("Good");
  const ImageBuildResult result = BuildImage(zio_, context_, "E:", {}, progress_);
  ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  EXPECT_EQ(result.imageName, "Archives\\RM\\Good");
  EXPECT_EQ(prompter_.asked.size(), bad.size() + 1);
  ASSERT_EQ(prompter_.shown.size(), bad.size());
  // "../escape" breaks the character rule before the dot rule, which ".." shows next.
  EXPECT_EQ(prompter_.shown[0].text,
            "This label cannot be used: a label cannot hold any of \\ / : * ? \" < > |.");
  EXPECT_EQ(prompter_.shown[1].text,
            "This label cannot be used: the label cannot be \".\" or \"..\".");
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/escape.nvi"));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/RM/a"));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/RM/c"));
  // A label given up front is the caller's to check: a bad one makes no image.
  EXPECT_EQ(BuildImage(zio_, context_, "E:", ImageBuildOptions{.label = "../x"}, progress_).outcome,
            ImageBuildOutcome::kCancelled);
}

TEST_F(ImageBuilderTest, HugeFolderIsStoredWholeOnContinuationLines) {
  const int files = 10000;
  for (int i = 0; i < files; ++i) {
    // Names f100000 to f109999 are all 7 characters, within the 11 info columns.
    WriteFile(fs::path(drive_.Path()) / "big" / ("f" + std::to_string(100000 + i)), "");
  }
  WriteFile(fs::path(drive_.Path()) / "big" / "sub" / "last.txt", "");
  ASSERT_EQ(BuildD(progress_).outcome, ImageBuildOutcome::kDone);
  const std::string record = home_.ReadHostFile("Archives/HD/D.nvi");
  // Counts take four columns, so 9999 runs into the name: big plus 9998 files fill the first line.
  EXPECT_NE(record.find("\r\n9999big>|f100000>|"), std::string::npos);
  // The ">+|" line continues big with the last two files: 9998 + 2 = 10000.
  EXPECT_NE(record.find("\r\n3   big>+|f109998>|f109999>|\r\n"), std::string::npos);

  EzIO sio(prompter_, "tester");
  ASSERT_FALSE(sio.SetStreamAs("Archives\\HD\\D"));
  const FindResult found = Find(sio, "big", "f1*;last.txt", {});
  // All 10000 files match f1*, plus last.txt in big\sub.
  ASSERT_EQ(found.matches.size(), static_cast<std::size_t>(files) + 1);
  for (const ImageMatch& match : found.matches) {
    ASSERT_EQ(match.info.substr(34, match.file.size() > 11 ? 11 : match.file.size()),
              match.file.substr(0, 11))
        << match.file;  // every entry gets its own info line
  }
  FolderListing listing;
  // ListAll returns 10001: files at List[1..10000] and sub after them.
  ASSERT_EQ(sio.ListAll("big", listing, false, true), files + 1);
  EXPECT_EQ(listing.entries, static_cast<std::size_t>(files));
  EXPECT_EQ(listing.List[files + 1], "sub");
  // 9998 is the last file on the first line and 9999 the first on the continuation.
  for (int k : {1, 9998, 9999, files}) {  // both sides of the continuation
    SCOPED_TRACE(k);
    EXPECT_EQ(listing.FVal[k].substr(34, 7), listing.List[k]);
  }
}

TEST_F(ImageBuilderTest, APlaceThatDoesNotExistIsRefused) {
  MakeDrive();
  const ImageBuildResult result = BuildImage(zio_, context_, "D:\\nonexistent", {}, progress_);
  EXPECT_EQ(result.outcome, ImageBuildOutcome::kNoSuchPlace);
  EXPECT_EQ(result.error, "no such place: D:\\nonexistent");
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Archives/HD/D.nvi"));
  EXPECT_FALSE(fs::exists(home_.HostPath() + "/Temp.nvi"));
  // A folder or a file on the drive builds the drive's image.
  for (const char* place : {"D:\\s", "D:\\a.txt"}) {
    EXPECT_EQ(BuildImage(zio_, context_, place, {}, progress_).outcome, ImageBuildOutcome::kDone)
        << place;
  }
}

// A folder removed after its parent was listed, and one the lister is refused: both are
// named, and the rest of the drive is imaged.
TEST_F(ImageBuilderTest, FoldersThatCannotBeReadAreNamed) {
  MakeDrive();
  for (const char* folder : {"gone/inner", "locked", "x1", "x2", "x3"}) {
    fs::create_directories(fs::path(drive_.Path()) / folder);
  }
  const fs::path gone = fs::path(drive_.Path()) / "gone";
  ImageBuildOptions options;
  options.listFolder = [&](std::string_view path, std::vector<platform::FolderEntry>& out,
                           std::chrono::milliseconds deadline, std::error_code& ec) {
    // The hook refuses locked and every D:\x folder as if access were denied.
    if (path.ends_with("locked\\") || path.starts_with("D:\\x")) {
      return platform::ListResult::kAccessDenied;
    }
    const platform::ListResult listed = platform::ListFolder(path, out, deadline, ec);
    // gone is removed right after the root is listed, so it is known but cannot be read.
    if (path == "D:\\") fs::remove_all(gone);
    return listed;
  };
  const ImageBuildResult result = BuildD(progress_, options);
  ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  EXPECT_EQ(result.unreadableFolders,
            (std::vector<std::string>{"D:\\gone", "D:\\locked", "D:\\x1", "D:\\x2", "D:\\x3"}));
  // By default three folders are named and the rest counted; a limit of 10 names all five.
  EXPECT_EQ(BuildProblemLines(result),
            std::vector<std::string>{
                "5 folders could not be read: D:\\gone, D:\\locked, D:\\x1 and 2 more"});
  EXPECT_EQ(BuildProblemLines(result, 10),
            std::vector<std::string>{
                "5 folders could not be read: D:\\gone, D:\\locked, D:\\x1, D:\\x2, D:\\x3"});
  // The rest of the drive is still imaged.
  EXPECT_NE(home_.ReadHostFile("Archives/HD/D.nvi").find("s>|c.txt>|"), std::string::npos);
}

// An archive the reader cannot list whole is named; a link named *.zip is a file, never read.
TEST_F(ImageBuilderTest, DamagedArchivesAreNamedAndLinksAreFiles) {
  MakeDrive();
  // Six bytes with only the start of an entry header, so the archive cannot be listed whole.
  WriteFile(fs::path(drive_.Path()) / "s" / "cut.zip", std::string("PK\x03\x04\x14\x00", 6));
  fs::create_symlink("/nonexistent/target.zip", fs::path(drive_.Path()) / "dangling.zip");
  fs::create_symlink("b.zip", fs::path(drive_.Path()) / "link.zip");
  const ImageBuildResult result = BuildD(progress_);
  ASSERT_EQ(result.outcome, ImageBuildOutcome::kDone) << result.error;
  EXPECT_EQ(result.damagedArchives, std::vector<std::string>{"D:\\s\\cut.zip"});
  EXPECT_TRUE(result.unreadableFolders.empty());
  EXPECT_EQ(BuildProblemLines(result),
            std::vector<std::string>{"1 archive is damaged or incomplete: D:\\s\\cut.zip"});
  const std::string info = home_.ReadHostFile("Archives/HD/D-Info.nvi");
  // Both links are stored as files with '.', and dangling.zip is cut to 11 name characters.
  EXPECT_NE(info.find(".dangling.zi"), std::string::npos) << info;
  EXPECT_NE(info.find(".link.zip"), std::string::npos) << info;
  // Six files: a.txt, b.zip, c.txt, cut.zip and the two links; the folders stay at 3.
  EXPECT_EQ(ListedText(result.counters), "Listed: 6 files(0 compressed) & 3 folders");
}

}  // namespace
}  // namespace kavo::search
