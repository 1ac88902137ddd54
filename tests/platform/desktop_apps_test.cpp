/*
 * Tests how desktop applications are described, found and started. ExpandExec turns an Exec line
 * and one file into an argument vector, and ParseDesktopEntry reads a .desktop text into a
 * DesktopApp or refuses it. AppsForMimeTypes gathers apps for a list of MIME types from the XDG
 * data folders and mimeapps.list files, and LaunchDesktopApp starts one on a drive path. The
 * lookup tests point every XDG variable into a fresh temporary folder, so only entries the test
 * writes can be found.
 */
#include "platform/desktop_apps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_env::CaseName;
using testing_env::ScopedDrives;
using testing_env::ScopedEnv;
using testing_env::TempFolder;

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- Exec lines ------------------------------------------------------------------------------

struct ExecCase {
  std::string description;
  std::string exec;  // as it stands after the string escapes
  std::string file;
  std::vector<std::string> argv;
};

class ExpandExecTest : public testing::TestWithParam<ExecCase> {};

TEST_P(ExpandExecTest, GivesTheArgumentVector) {
  const ExecCase& c = GetParam();
  std::error_code ec;
  EXPECT_EQ(ExpandExec(c.exec, c.file, ec), c.argv);
  EXPECT_FALSE(ec) << ec.message();
}

// A path full of blanks, quotes, shell substitutions, a field code and a backslash; it must come
// out as one unchanged argument, so the file name is never read again as Exec syntax.
const std::string kOdd = "/d/a b 'q' \"d\" $(x) `y` %f \\z.txt";

// Worked cases: %% gives one percent sign, %i, %c and %k vanish entirely, and a line with no file
// code gets the file as its last argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandExecTest,
    testing::Values(
        ExecCase{"lone f", "viewer %f", "/d/a.txt", {"viewer", "/d/a.txt"}},
        ExecCase{
            "lone U with options", "viewer --new %U -x", "/d/a", {"viewer", "--new", "/d/a", "-x"}},
        ExecCase{"F and u the same", "v %F", "/d/a", {"v", "/d/a"}},
        ExecCase{"odd path stays one argument", "viewer %f", kOdd, {"viewer", kOdd}},
        ExecCase{"odd path in a quoted program",
                 "\"/opt/my app/run\" %u",
                 kOdd,
                 {"/opt/my app/run", kOdd}},
        ExecCase{"code inside a longer argument", "v --file=%f", "/d/a b", {"v", "--file=/d/a b"}},
        ExecCase{"icon, caption and location dropped", "v %i %c %k %f", "/a", {"v", "/a"}},
        ExecCase{"deprecated codes dropped", "v %d %D %n %N %v %m %f", "/a", {"v", "/a"}},
        ExecCase{"percent kept", "v 100%% %f", "/a", {"v", "100%", "/a"}},
        ExecCase{"no file code: file appended", "v --open", "/a b", {"v", "--open", "/a b"}},
        ExecCase{"quoting escapes",
                 R"(v "a \"b\" \$c \`d\` \\e" %f)",
                 "/a",
                 {"v", "a \"b\" $c `d` \\e", "/a"}},
        ExecCase{"empty quoted argument kept", R"(v "" %f)", "/a", {"v", "", "/a"}},
        ExecCase{"runs of blanks", "  v \t  %f  ", "/a", {"v", "/a"}}),
    [](const testing::TestParamInfo<ExecCase>& info) { return CaseName(info.param.description); });

TEST(ExpandExecTest, RefusesBrokenLines) {
  // An unclosed quote, an empty line, a blank line, and a line left with no program once %i is
  // dropped: each gives an empty vector and invalid_argument.
  for (const std::string exec : {"v \"open", "", "   ", "%i"}) {
    std::error_code ec;
    EXPECT_TRUE(ExpandExec(exec, "/a", ec).empty()) << exec;
    EXPECT_EQ(ec, std::errc::invalid_argument) << exec;
  }
}

// --- Desktop entries -------------------------------------------------------------------------

TEST(ParseDesktopEntryTest, ReadsTheEntryGroupOnly) {
  const std::string text =
      "# a comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Viewer\n"
      "Name[de]=Betrachter\n"
      "Exec=view \"a\\\\\\\\b\"\\s%f\n"
      "MimeType=text/plain;image/png;\n"
      "\n"
      "[Desktop Action New]\n"
      "Name=Other\n"
      "Exec=other\n"
      "NoDisplay=true\n";
  // Only the [Desktop Entry] group counts, so the localized Name[de] and the action group's Name,
  // Exec and NoDisplay are all left out.
  const std::optional<DesktopApp> app = ParseDesktopEntry(text, "viewer.desktop");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->id, "viewer.desktop");
  EXPECT_EQ(app->name, "Viewer");
  // Four backslashes in the file are one in the argument.
  EXPECT_EQ(app->exec, "view \"a\\\\b\" %f");
  std::error_code ec;
  // This happens in two steps: the group's string escapes turn the four backslashes into two and
  // \s into a blank, as exec shows, then Exec quoting turns the two into one.
  EXPECT_EQ(ExpandExec(app->exec, "/x", ec), (std::vector<std::string>{"view", "a\\b", "/x"}));
  // The trailing semicolon gives no empty type.
  EXPECT_EQ(app->mimeTypes, (std::vector<std::string>{"text/plain", "image/png"}));
}

TEST(ParseDesktopEntryTest, SkipsWhatIsNoShownApplication) {
  const std::string base = "[Desktop Entry]\nName=V\nExec=v %f\n";
  // An entry is kept only with Type=Application, with neither Hidden nor NoDisplay true, and with
  // an Exec key; the last check lacks Exec.
  EXPECT_TRUE(ParseDesktopEntry(base + "Type=Application\n", "v.desktop"));
  EXPECT_FALSE(ParseDesktopEntry(base + "Type=Link\n", "v.desktop"));
  EXPECT_FALSE(ParseDesktopEntry(base, "v.desktop")) << "no Type";
  EXPECT_FALSE(ParseDesktopEntry(base + "Type=Application\nHidden=true\n", "v.desktop"));
  EXPECT_FALSE(ParseDesktopEntry(base + "Type=Application\nNoDisplay=true\n", "v.desktop"));
  EXPECT_TRUE(ParseDesktopEntry(base + "Type=Application\nNoDisplay=false\n", "v.desktop"));
  EXPECT_FALSE(ParseDesktopEntry("[Desktop Entry]\nType=Application\nName=V\n", "v.desktop"));
}

// --- Applications for a type ----------------------------------------------------------------

// A desktop of its own: user data and config folders and two system data folders.
class AppsForTypeTest : public testing::Test {
 protected:
  fs::path DataHome() const { return fs::path(folder_.Path()) / "home-data"; }
  fs::path SystemA() const { return fs::path(folder_.Path()) / "sys-a"; }
  fs::path SystemB() const { return fs::path(folder_.Path()) / "sys-b"; }
  fs::path ConfigHome() const { return fs::path(folder_.Path()) / "home-config"; }

  // Writes applications/<relative> under a data folder: an application named `name` that runs
  // `name %f` for one MIME type, with `extra` lines appended.
  static void Entry(const fs::path& data, const std::string& relative, const std::string& name,
                    const std::string& mime, const std::string& extra = "") {
    Write(data / "applications" / relative, "[Desktop Entry]\nType=Application\nName=" + name +
                                                "\nExec=" + name + " %f\nMimeType=" + mime + ";\n" +
                                                extra);
  }

  static std::vector<std::string> Ids(const std::vector<DesktopApp>& apps) {
    std::vector<std::string> ids;
    for (const DesktopApp& app : apps) ids.push_back(app.id);
    return ids;
  }

  TempFolder folder_;
  // XDG_DATA_DIRS lists sys-a before sys-b, so an entry in sys-a shadows one with the same id in
  // sys-b.
  ScopedEnv dataHome_{"XDG_DATA_HOME", DataHome().string()};
  ScopedEnv dataDirs_{"XDG_DATA_DIRS", SystemA().string() + ":" + SystemB().string()};
  ScopedEnv configHome_{"XDG_CONFIG_HOME", ConfigHome().string()};
  ScopedEnv configDirs_{"XDG_CONFIG_DIRS", (fs::path(folder_.Path()) / "sys-config").string()};
  ScopedEnv desktop_{"XDG_CURRENT_DESKTOP", std::nullopt};
};

TEST_F(AppsForTypeTest, EntriesNamingTheTypeShadowedByEarlierFolders) {
  // alpha in sys-a hides sys-b's AlphaOld, and the Hidden=true copy in sys-a hides shown.desktop.
  // gamma names another type and quiet is NoDisplay, which leaves alpha and org-beta.
  Entry(SystemA(), "alpha.desktop", "Alpha", "text/plain");
  Entry(SystemB(), "alpha.desktop", "AlphaOld", "text/plain");
  Entry(SystemB(), "org/beta.desktop", "Beta", "text/plain");  // id org-beta.desktop
  Entry(SystemB(), "gamma.desktop", "Gamma", "image/png");
  Entry(SystemB(), "shown.desktop", "Shown", "text/plain");
  Entry(SystemA(), "shown.desktop", "Shown", "text/plain", "Hidden=true\n");  // deleted
  Entry(SystemB(), "quiet.desktop", "Quiet", "text/plain", "NoDisplay=true\n");
  const std::vector<DesktopApp> apps = AppsForMimeTypes({"text/plain"});
  EXPECT_EQ(Ids(apps), (std::vector<std::string>{"alpha.desktop", "org-beta.desktop"}));
  ASSERT_FALSE(apps.empty());
  EXPECT_EQ(apps[0].name, "Alpha");
}

TEST_F(AppsForTypeTest, DefaultFirstThenAddedThenNamedWithoutRemoved) {
  Entry(SystemA(), "named.desktop", "Named", "text/plain");
  Entry(SystemA(), "unwanted.desktop", "Unwanted", "text/plain");
  Entry(SystemA(), "extra.desktop", "Extra", "image/png");
  Entry(SystemA(), "chosen.desktop", "Chosen", "image/png");
  Entry(SystemA(), "sysdefault.desktop", "SysDefault", "image/png");
  // Worked through: missing.desktop has no entry and is passed over, so chosen.desktop leads even
  // though its MimeType is image/png, and extra.desktop joins as an added association. unwanted is
  // removed here and named by the sys-a list, while sysdefault loses to the user default and names
  // only image/png.
  Write(ConfigHome() / "mimeapps.list",
        "[Default Applications]\ntext/plain=missing.desktop;chosen.desktop;\n"
        "[Added Associations]\ntext/plain=extra.desktop;\n"
        "[Removed Associations]\ntext/plain=unwanted.desktop;\n");
  // A lower file's default loses; its removal of a user-added entry does not reach up.
  Write(SystemA() / "applications" / "mimeapps.list",
        "[Default Applications]\ntext/plain=sysdefault.desktop\n"
        "[Removed Associations]\ntext/plain=extra.desktop;named.desktop\n");
  EXPECT_EQ(Ids(AppsForMimeTypes({"text/plain"})),
            (std::vector<std::string>{"chosen.desktop", "extra.desktop"}));
}

TEST_F(AppsForTypeTest, ParentTypesFollowTheFilesOwnType) {
  // Types are asked in the file's order: both.desktop names both types yet appears once, and
  // plain.desktop, matching only the parent, comes last.
  Entry(SystemA(), "code.desktop", "Code", "text/x-csrc");
  Entry(SystemA(), "plain.desktop", "Plain", "text/plain");
  Entry(SystemA(), "both.desktop", "Both", "text/plain;text/x-csrc");
  EXPECT_EQ(Ids(AppsForMimeTypes({"text/x-csrc", "text/plain"})),
            (std::vector<std::string>{"both.desktop", "code.desktop", "plain.desktop"}));
  EXPECT_TRUE(AppsForMimeTypes({"application/x-nothing"}).empty());
}

// The application is a script that writes its arguments, one per line, to a file; it is
// started without a shell, so the odd characters of the path reach it unchanged.
TEST_F(AppsForTypeTest, LaunchStartsTheProgramWithThePathAsOneArgument) {
  // Drive T: is the data folder, so ToLogicalPath turns the host path into a T: path before
  // launching.
  const fs::path data = fs::path(folder_.Path()) / "data";
  ScopedDrives drives("T:=" + data.string());
  const std::string out = folder_.Path() + "/argv.out";
  const std::string script = folder_.Path() + "/app.sh";
  // The script writes the argument count and each argument to a .part file, then renames it, so
  // the polling loop never reads a half-written file.
  Write(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + ".part' && mv '" + out +
                    ".part' '" + out + "'\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  // Blanks, quotes, a command substitution and a semicolon; a shell between launcher and script
  // would split this name or run touch.
  const std::string name = "a b 'q' \"d\" $(touch x) ;echo y.txt";
  Write(data / name, "text");
  const DesktopApp app{"app.desktop", "App", script + " --flag %U", {}};
  std::error_code ec;
  ASSERT_TRUE(LaunchDesktopApp(app, ToLogicalPath((data / name).string()), ec)) << ec.message();
  // The script runs apart from the test, so its output is polled for up to 20 s, every 5 ms.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  // Expected: a count of 2, then --flag from the Exec line, then the host path that %U stood for.
  EXPECT_EQ(ReadAll(out), "2\n--flag\n" + (data / name).string() + "\n");
  EXPECT_FALSE(fs::exists(data / "x")) << "a shell ran the command substitution";
}

TEST_F(AppsForTypeTest, LaunchRefusesWhatCannotRun) {
  std::error_code ec;
  // Refused for an unclosed quote, for a path on no drive and, once T: exists, for a program that
  // does not exist; ec is set each time.
  EXPECT_FALSE(LaunchDesktopApp({"a.desktop", "A", "v \"open %f", {}}, "T:\\a", ec));
  EXPECT_TRUE(ec);
  EXPECT_FALSE(LaunchDesktopApp({"a.desktop", "A", "v %f", {}}, "no drive", ec));
  EXPECT_TRUE(ec);
  ScopedDrives drives("T:=" + folder_.Path());
  EXPECT_FALSE(LaunchDesktopApp({"a.desktop", "A", "/nonexistent/program %f", {}}, "T:\\a", ec));
  EXPECT_TRUE(ec);
}

}  // namespace
}  // namespace kavo::platform
