/*
 * Tests desktop detection, setting and reading the wallpaper, file URI encoding and power-off. No
 * real program runs: each test builds a FakeRunner, seeds answers for exact command lines, hands
 * its ProgramRunner to the code under test, then checks the outcome and the commands in the order
 * they ran. Any command without a seeded answer succeeds with exit code 0 and no output. For XFCE,
 * the listing answer decides which property keys get set or read.
 */
#include "platform/desktop_wallpaper.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/power_off.h"

namespace kavo::platform {
namespace {

// Records every command and answers from a table keyed by the command's first words; a
// program missing from `installed` is "not found".
class FakeRunner {
 public:
  // Each argv is pushed before the missing check, so commands for missing programs are recorded
  // too and `ran` shows the whole call order.
  std::vector<Argv> ran;
  // Looked up by the whole argv, so an answer applies only to an exact match of every word.
  std::map<Argv, ProgramRun> answers;
  // Checked before `answers`, so a missing program fails with ENOENT in `ec` even if an answer is
  // seeded for it.
  std::vector<std::string> missing;

  // The lambda captures `this`, so the FakeRunner must outlive every use of the runner it returns.
  ProgramRunner Runner() {
    return [this](const Argv& argv) {
      ran.push_back(argv);
      for (const std::string& program : missing) {
        if (argv.front() == program) {
          ProgramRun run;
          run.ec = std::make_error_code(std::errc::no_such_file_or_directory);
          return run;
        }
      }
      if (auto found = answers.find(argv); found != answers.end()) return found->second;
      // An unseeded command counts as started, exit code 0, with empty output.
      return ProgramRun{true, 0, {}, {}};
    };
  }
};

// A run that started and ended with `exitCode`, carrying `output` in the third field.
ProgramRun Answer(int exitCode, std::string output = {}) {
  return ProgramRun{true, exitCode, std::move(output), {}};
}

struct DetectCase {
  const char* current;
  const char* session;
  Desktop desktop;
};

// Pairs of XDG_CURRENT_DESKTOP and DESKTOP_SESSION. Matching ignores case ("mate"). Unity and
// Budgie count as GNOME, and anything unrecognised is kOther.
constexpr DetectCase kDetectCases[] = {
    {"GNOME", "", Desktop::kGnome},
    {"ubuntu:GNOME", "ubuntu", Desktop::kGnome},  // the first known name of the list wins
    {"Budgie:GNOME", "", Desktop::kGnome},
    {"Unity", "", Desktop::kGnome},
    {"X-Cinnamon", "", Desktop::kCinnamon},
    {"KDE", "", Desktop::kPlasma},
    {"XFCE", "", Desktop::kXfce},
    {"MATE", "", Desktop::kMate},
    {"mate", "", Desktop::kMate},
    {"", "plasma", Desktop::kPlasma},  // older sessions set only DESKTOP_SESSION
    {"", "xfce", Desktop::kXfce},
    {"sway", "", Desktop::kOther},
    {"LXQt", "lxqt", Desktop::kOther},
    {"", "", Desktop::kOther},
};

TEST(DesktopWallpaperTest, DetectsTheDesktop) {
  for (const DetectCase& c : kDetectCases) {
    EXPECT_EQ(DetectDesktop(c.current, c.session), c.desktop)
        << '"' << c.current << "\" / \"" << c.session << '"';
  }
}

// Holds a space, an ampersand and single quotes, so encoding is tested on characters that could
// break quoting.
constexpr char kPicture[] = "/home/me/My Pictures/sun & 'sea'.png";
// Space becomes %20, & becomes %26 and ' becomes %27, while slashes stay as they are.
constexpr char kPictureUri[] = "file:///home/me/My%20Pictures/sun%20%26%20%27sea%27.png";

struct SetCase {
  const char* current;  // XDG_CURRENT_DESKTOP
  std::vector<Argv> commands;
};

// GNOME sets both the light and dark keys, and MATE takes the plain path rather than a URI. XFCE
// lists its properties first, then sets each existing last-image key in listed order. Unknown
// desktops fall back to feh.
const SetCase kSetCases[] = {
    {"GNOME",
     {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", kPictureUri},
      {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", kPictureUri}}},
    {"Budgie:GNOME",
     {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", kPictureUri},
      {"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", kPictureUri}}},
    {"X-Cinnamon",
     {{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", kPictureUri}}},
    {"MATE", {{"gsettings", "set", "org.mate.background", "picture-filename", kPicture}}},
    {"XFCE",
     {{"xfconf-query", "-c", "xfce4-desktop", "-l"},
      {"xfconf-query", "-c", "xfce4-desktop", "-p",
       "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", kPicture},
      {"xfconf-query", "-c", "xfce4-desktop", "-p",
       "/backdrop/screen0/monitoreDP-1/workspace0/last-image", "-s", kPicture}}},
    {"sway", {{"feh", "--bg-fill", kPicture}}},
};

TEST(DesktopWallpaperTest, SetsThroughTheDesktopsOwnSetting) {
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.current);
    FakeRunner fake;
    // Seeded for every case, but only XFCE runs the listing. Of its four lines, only the two
    // last-image keys become set commands.
    fake.answers[XfceListCommand()] =
        Answer(0,
               "/backdrop/screen0/monitorHDMI-1/workspace0/color-style\n"
               "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
               "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
               "/desktop-icons/style\n");
    const WallpaperOutcome outcome =
        SetDesktopWallpaper(fake.Runner(), DetectDesktop(c.current, ""), kPicture);
    EXPECT_TRUE(outcome.ok) << outcome.message;
    // Compares the full sequence, so both the order and the count of commands matter.
    EXPECT_EQ(fake.ran, c.commands);
  }
}

// The picture's path goes into a script: as a percent-encoded URI no quote of the path can end
// the script's string and run the rest as code.
TEST(DesktopWallpaperTest, PlasmaScriptCarriesThePathAsAUri) {
  const std::string path = "/tmp/x'); killAll(); ('.png";
  const std::vector<Argv> commands = SetWallpaperCommands(Desktop::kPlasma, path);
  ASSERT_EQ(commands.size(), 1u);
  const Argv& argv = commands.front();
  ASSERT_GE(argv.size(), 2u);
  EXPECT_EQ(argv.front(), "dbus-send");
  EXPECT_EQ(argv[argv.size() - 2], "org.kde.PlasmaShell.evaluateScript");
  const std::string& script = argv.back();
  EXPECT_TRUE(script.starts_with("string:")) << script;
  // The URI encodes the quote, parentheses, semicolon and spaces, so the injected text cannot
  // appear raw in the script.
  EXPECT_NE(script.find("'" + FileUri(path) + "'"), std::string::npos) << script;
  EXPECT_EQ(script.find("killAll(); ("), std::string::npos) << script;
}

TEST(DesktopWallpaperTest, XfceWithoutAPictureYetCreatesTheFirstMonitorsKey) {
  FakeRunner fake;
  // With no last-image key listed, monitor0/workspace0 is used and created with -n -t string.
  fake.answers[XfceListCommand()] = Answer(0, "/desktop-icons/style\n");
  EXPECT_TRUE(SetDesktopWallpaper(fake.Runner(), Desktop::kXfce, kPicture).ok);
  ASSERT_EQ(fake.ran.size(), 2u);
  EXPECT_EQ(fake.ran[1], (Argv{"xfconf-query", "-c", "xfce4-desktop", "-p",
                               "/backdrop/screen0/monitor0/workspace0/last-image", "-n", "-t",
                               "string", "-s", kPicture}));
}

TEST(DesktopWallpaperTest, FailuresAreReportedNotHidden) {
  {
    // kOther falls back to feh, so a missing feh leaves no way to set the picture.
    FakeRunner fake;  // no known desktop and no feh
    fake.missing = {"feh"};
    const WallpaperOutcome outcome = SetDesktopWallpaper(fake.Runner(), Desktop::kOther, kPicture);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("not supported"), std::string::npos) << outcome.message;
  }
  {
    FakeRunner fake;  // the schema is missing: gsettings says so with exit code 1
    // front() is the picture-uri command. Its failure stops the run before the dark key, so
    // exactly one command ran.
    fake.answers[SetWallpaperCommands(Desktop::kGnome, kPicture).front()] = Answer(1);
    const WallpaperOutcome outcome = SetDesktopWallpaper(fake.Runner(), Desktop::kGnome, kPicture);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("exit code 1"), std::string::npos) << outcome.message;
    EXPECT_EQ(fake.ran.size(), 1u);  // no dark variant after a failed main key
  }
  {
    FakeRunner fake;  // GNOME before 42 has no dark key: the picture is still set
    // back() is picture-uri-dark. Its failure alone does not fail the outcome.
    fake.answers[SetWallpaperCommands(Desktop::kGnome, kPicture).back()] = Answer(1);
    EXPECT_TRUE(SetDesktopWallpaper(fake.Runner(), Desktop::kGnome, kPicture).ok);
  }
}

struct ReadCase {
  Desktop desktop;
  const char* output;
  std::optional<std::string> picture;
};

// gsettings output is a quoted string, and MATE's escaped \' is undone. An empty value, a URI with
// a host, an encoded NUL or a truncated escape all give no picture.
const ReadCase kReadCases[] = {
    {Desktop::kGnome, "'file:///home/me/My%20Pictures/a.jpg'\n", "/home/me/My Pictures/a.jpg"},
    {Desktop::kCinnamon, "'file:///usr/share/backgrounds/x.png'\n", "/usr/share/backgrounds/x.png"},
    {Desktop::kMate, "'/usr/share/backgrounds/it\\'s.png'\n", "/usr/share/backgrounds/it's.png"},
    {Desktop::kXfce, "/home/me/wall.png\n", "/home/me/wall.png"},
    {Desktop::kGnome, "''\n", std::nullopt},                           // no picture set
    {Desktop::kGnome, "'file://server/share/x.png'\n", std::nullopt},  // not a local file
    {Desktop::kGnome, "'file:///a%00b.png'\n", std::nullopt},          // NUL cannot be in a path
    {Desktop::kGnome, "'file:///a%2'\n", std::nullopt},                // cut short
};

TEST(DesktopWallpaperTest, ReadsTheChosenPictureBack) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.output);
    FakeRunner fake;
    fake.answers[XfceListCommand()] =
        Answer(0, "/backdrop/screen0/monitor0/workspace0/last-image\n");
    // The second argument is the same listing text the fake returns, so the command built here
    // matches the one ReadDesktopWallpaper runs after listing.
    const std::optional<Argv> command =
        GetWallpaperCommand(c.desktop, "/backdrop/screen0/monitor0/workspace0/last-image\n");
    ASSERT_TRUE(command.has_value());
    fake.answers[*command] = Answer(0, c.output);
    EXPECT_EQ(ReadDesktopWallpaper(fake.Runner(), c.desktop), c.picture);
  }
}

TEST(DesktopWallpaperTest, NoAnswerWhereTheDesktopGivesNone) {
  for (Desktop desktop : {Desktop::kPlasma, Desktop::kOther}) {
    FakeRunner fake;
    EXPECT_EQ(ReadDesktopWallpaper(fake.Runner(), desktop), std::nullopt);
    // Plasma and kOther run no command at all.
    EXPECT_TRUE(fake.ran.empty());
  }
  FakeRunner failing;  // gsettings fails: nothing is adopted
  // The output looks valid, but exit code 1 means it is not used.
  failing.answers[*GetWallpaperCommand(Desktop::kGnome)] = Answer(1, "'file:///x.png'");
  EXPECT_EQ(ReadDesktopWallpaper(failing.Runner(), Desktop::kGnome), std::nullopt);
}

TEST(DesktopWallpaperTest, FileUriRoundTrips) {
  // Covers a space, a literal %, UTF-8, a lone 0xff byte and every reserved character.
  const std::string kPaths[] = {"/plain/a.png", "/with space/100%.png", "/ünï/c\xff.png",
                                "/q?#[]@!$&'()*+,;=.png"};
  for (const std::string& path : kPaths) {
    const std::string uri = FileUri(path);
    EXPECT_TRUE(uri.starts_with("file:///")) << uri;
    constexpr char kUriSafe[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/%";
    EXPECT_EQ(uri.find_first_not_of(kUriSafe, 7), std::string::npos) << uri;
    // Decoding must restore the path byte for byte, including 0xff.
    EXPECT_EQ(HostPathFromUri(uri), path) << uri;
  }
}

TEST(PowerOffTest, RunsSystemctlAndReportsARefusal) {
  FakeRunner fake;
  EXPECT_TRUE(PowerOff(fake.Runner()).ok);
  // The default answer (exit code 0) counts as success.
  EXPECT_EQ(fake.ran, (std::vector<Argv>{{"systemctl", "poweroff"}}));

  FakeRunner refused;
  // Exit code 1 is reported as a refusal in the message.
  refused.answers[PowerOffCommand()] = Answer(1);
  const PowerOffOutcome outcome = PowerOff(refused.Runner());
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.message.find("refused"), std::string::npos) << outcome.message;

  FakeRunner missing;
  missing.missing = {"systemctl"};
  EXPECT_FALSE(PowerOff(missing.Runner()).ok);
}

}  // namespace
}  // namespace kavo::platform
