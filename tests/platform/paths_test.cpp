#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/posix/host_path.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

using testing_env::ScopedDrives;

// Nested roots (Q: inside P:) and a root given with a trailing "/"; none of them needs to exist.
constexpr const char* kTestDrives = "P:=/kavo-p;Q:=/kavo-p/inner;R:=/kavo-r/";

class PlatformPathsTest : public testing::Test {
 protected:
  ScopedDrives drives_{kTestDrives};
};

struct ToHostCase {
  const char* logical;
  std::optional<std::string> host;
};

const ToHostCase kToHostCases[] = {
    {"C:", "/"},
    {"C:\\", "/"},
    {"c:\\usr\\lib", "/usr/lib"},
    {"C:/usr//lib\\\\", "/usr/lib"},
    {"C:\\a\\.\\b\\..\\c", "/a/c"},
    {"C:\\..\\..\\etc", "/etc"},  // ".." stops at the drive root
    {"P:\\x", "/kavo-p/x"},
    {"p:", "/kavo-p"},
    {"P:\\a\\..\\..\\..", "/kavo-p"},
    {"Q:\\y", "/kavo-p/inner/y"},
    {"R:\\z", "/kavo-r/z"},
    {"P:\\a\xEF\x81\xBC"
     "b",
     "/kavo-p/a|b"},
    {"P:\\caf\xEF\x83\xA9", "/kavo-p/caf\xE9"},
    {"P:\\r\xC3\xA9sum\xC3\xA9", "/kavo-p/r\xC3\xA9sum\xC3\xA9"},
    // Not absolute, no drive, or not a drive of the table.
    {"", std::nullopt},
    {"C", std::nullopt},
    {"C:relative", std::nullopt},
    {"relative\\x", std::nullopt},
    {"\\x", std::nullopt},
    {"\\\\server\\share\\x", std::nullopt},
    {"1:\\x", std::nullopt},
    {"Z:\\x", std::nullopt},
    // Names that would leave their folder, or that no host name can hold.
    {"P:\\\xEF\x80\xAE\xEF\x80\xAE\\etc", std::nullopt},  // U+F02E U+F02E is ".."
    {"P:\\\xEF\x80\xAE", std::nullopt},                   // "."
    {"P:\\a\xEF\x80\xAF"
     "b",
     std::nullopt},                       // U+F02F is "/"
    {"P:\\a\xEF\x80\x80", std::nullopt},  // U+F000 is NUL
};

TEST_F(PlatformPathsTest, ToHostPath) {
  for (const ToHostCase& c : kToHostCases) {
    SCOPED_TRACE(c.logical);
    EXPECT_EQ(ToHostPath(c.logical), c.host);
  }
}

struct ToLogicalCase {
  const char* host;
  const char* logical;
};

const ToLogicalCase kToLogicalCases[] = {
    {"/", "C:\\"},
    {"/usr/lib", "C:\\usr\\lib"},
    {"//usr//lib/", "C:\\usr\\lib"},
    {"/usr/./lib/../bin", "C:\\usr\\bin"},
    {"/kavo-p", "P:\\"},
    {"/kavo-p/", "P:\\"},
    {"/kavo-p/x/y", "P:\\x\\y"},
    {"/kavo-p/inner", "Q:\\"},  // the longest root wins
    {"/kavo-p/inner/y", "Q:\\y"},
    {"/kavo-p/innermost", "P:\\innermost"},  // a root matches at name boundaries only
    {"/kavo-pinner", "C:\\kavo-pinner"},
    {"/kavo-p/../etc", "C:\\etc"},
    {"/kavo-r/a|b",
     "R:\\a\xEF\x81\xBC"
     "b"},
    {"/kavo-r/caf\xE9", "R:\\caf\xEF\x83\xA9"},
    {"", ""},
};

TEST_F(PlatformPathsTest, ToLogicalPath) {
  for (const ToLogicalCase& c : kToLogicalCases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(ToLogicalPath(c.host), c.logical);
  }
}

TEST_F(PlatformPathsTest, HostPathsRoundTrip) {
  for (const ToLogicalCase& c : kToLogicalCases) {
    if (*c.host == '\0') continue;
    SCOPED_TRACE(c.host);
    EXPECT_EQ(ToHostPath(ToLogicalPath(c.host)), posix::NormaliseHostPath(c.host));
  }
}

TEST_F(PlatformPathsTest, RelativeHostPathIsTakenFromTheCurrentFolder) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(ToLogicalPath("sub/x"), ToLogicalPath(std::string(cwd) + "/sub/x"));
}

TEST(PlatformPathsReplacedRootTest, PathOnNoDriveHasNoLogicalPath) {
  ScopedDrives drives("C:=/kavo-c");
  EXPECT_EQ(ToLogicalPath("/kavo-c/a"), "C:\\a");
  EXPECT_EQ(ToHostPath("C:\\a"), "/kavo-c/a");
  EXPECT_EQ(ToLogicalPath("/kavo-elsewhere/a"), "");
}

}  // namespace
}  // namespace kavo::platform
