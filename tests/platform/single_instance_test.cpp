/*
 * Tests SingleInstance: Claim binds a per-name Unix socket and fails without error while another
 * holder of that name lives. SendToRunning carries one argument to the holder, whose messages are
 * kept until OnMessage installs a handler, and the holder's end removes the socket. A socket left
 * by a dead holder is taken over, and messages from other users are dropped.
 * posix::FindInstancePaths is checked for the fallback used when XDG_RUNTIME_DIR is unset: a 0700
 * folder named after the uid under a shared parent, created only on request, narrowed if too open,
 * refused if it is a link or owned by another user, with names flattened inside it.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/posix/instance_paths.h"
#include "platform_env.h"

namespace kavo::platform {
namespace {

using namespace std::chrono_literals;

// The upper bound of every wait here, so a lost message fails the test instead of hanging it.
constexpr auto kPatient = 10s;

// Collects what the handler is given, for the test thread to wait on.
class Inbox {
 public:
  std::function<void(std::string)> Handler() {
    // The handler may run on a thread other than the test's, so every access goes through the
    // mutex.
    return [this](std::string message) {
      std::lock_guard lock(mutex_);
      messages_.push_back(std::move(message));
      arrived_.notify_all();
    };
  }

  // The first `count` messages, or what came before the wait ran out.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Returns what arrived even on timeout, so a failed comparison shows the messages that did
    // come.
    arrived_.wait_for(lock, kPatient, [&] { return messages_.size() >= count; });
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> messages_;
};

// XDG_RUNTIME_DIR points at a temp folder; the instance name is unique to this process.
class SingleInstanceTest : public testing::Test {
 protected:
  // The name Claim uses when XDG_RUNTIME_DIR is set, as OnlyOneClaimHolds confirms.
  std::string SocketPath() const { return folder_.Path() + "/kavolane-" + name_ + ".sock"; }

  // A socket file nobody listens on, as a holder that crashed leaves it.
  void LeaveStaleSocket() const {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    // Closing without unlinking leaves the socket file behind with no listener, so connecting to
    // it is refused.
    close(fd);
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(SocketPath())));
  }

  testing_env::TempFolder folder_;
  testing_env::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder_.Path()};
  // The process id keeps concurrent test runs from claiming each other's instance.
  std::string name_ = "test-" + std::to_string(getpid());
};

TEST_F(SingleInstanceTest, OnlyOneClaimHolds) {
  std::error_code ec;
  const auto first = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(first) << ec.message();
  EXPECT_TRUE(std::filesystem::is_socket(SocketPath()));
  const auto second = SingleInstance::Claim(name_, ec);
  EXPECT_FALSE(second);
  // A live holder means an empty result but a clear error code.
  EXPECT_FALSE(ec) << "another holder is no failure";
  const auto other = SingleInstance::Claim(name_ + "-other", ec);
  EXPECT_TRUE(other) << "names are separate instances";
}

TEST_F(SingleInstanceTest, DeliversArgumentsIntact) {
  std::error_code ec;
  const auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  Inbox inbox;
  holder->OnMessage(inbox.Handler());
  // A path with a space, an embedded newline, an empty text, exactly 64 KiB, and control and high
  // bytes: delivery must not rely on any separator.
  const std::vector<std::string> sent = {"C:\\x y", "first line\nsecond line", "",
                                         std::string(64 * 1024, 'z'), "\xFF|\r\n\t\x01"};
  for (const std::string& argument : sent) {
    EXPECT_TRUE(SingleInstance::SendToRunning(name_, argument)) << argument.size();
  }
  EXPECT_EQ(inbox.WaitFor(sent.size()), sent);
}

TEST_F(SingleInstanceTest, KeepsMessagesUntilThereIsAHandler) {
  std::error_code ec;
  const auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  ASSERT_TRUE(SingleInstance::SendToRunning(name_, "early one"));
  ASSERT_TRUE(SingleInstance::SendToRunning(name_, "early two"));
  Inbox inbox;
  holder->OnMessage(inbox.Handler());
  ASSERT_TRUE(SingleInstance::SendToRunning(name_, "late"));
  EXPECT_EQ(inbox.WaitFor(3), (std::vector<std::string>{"early one", "early two", "late"}));
}

TEST_F(SingleInstanceTest, RefusesATooLongArgument) {
  std::error_code ec;
  const auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  // 65537 bytes, one past the largest argument accepted above.
  EXPECT_FALSE(SingleInstance::SendToRunning(name_, std::string(64 * 1024 + 1, 'z')));
}

TEST_F(SingleInstanceTest, NobodyToSendToWithoutAHolder) {
  EXPECT_FALSE(SingleInstance::SendToRunning(name_, "x"));
  LeaveStaleSocket();
  EXPECT_FALSE(SingleInstance::SendToRunning(name_, "x"));
}

TEST_F(SingleInstanceTest, TheClaimEndsWithTheHolder) {
  std::error_code ec;
  auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  // Destroying the holder must release the claim and remove the socket file.
  holder.reset();
  EXPECT_FALSE(std::filesystem::exists(SocketPath()));
  EXPECT_FALSE(SingleInstance::SendToRunning(name_, "x"));
  const auto next = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(next) << ec.message();
  Inbox inbox;
  next->OnMessage(inbox.Handler());
  EXPECT_TRUE(SingleInstance::SendToRunning(name_, "to the new one"));
  EXPECT_EQ(inbox.WaitFor(1), std::vector<std::string>{"to the new one"});
}

TEST_F(SingleInstanceTest, TakesOverTheSocketOfAHolderThatDied) {
  LeaveStaleSocket();
  std::error_code ec;
  const auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  Inbox inbox;
  holder->OnMessage(inbox.Handler());
  EXPECT_TRUE(SingleInstance::SendToRunning(name_, "after the crash"));
  EXPECT_EQ(inbox.WaitFor(1), std::vector<std::string>{"after the crash"});
}

// Speaks to the holder as the user nobody, from a child process: 0 when it connected and got
// no answer, 1 when it was answered, 2 or 3 when it could not get that far.
int SendAsNobody(const std::string& socketPath, const char* message) {
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child == 0) {
    // _exit, not exit, so the child runs none of the parent's exit handlers; 2 means dropping to
    // that user failed.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    const timeval timeout{5, 0};
    // A 5 s receive timeout, so an unanswered connection ends in recv failing and exit code 0.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) _exit(3);
    send(fd, message, std::strlen(message), MSG_NOSIGNAL);
    // Closing the write side marks the end of the message.
    shutdown(fd, SHUT_WR);
    char answer = 0;
    _exit(recv(fd, &answer, 1, 0) == 1 ? 1 : 0);
  }
  int status = 0;
  // -1 when fork fails or the child does not exit normally.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(SingleInstanceTest, DropsMessagesFromOtherUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can speak as another user";
  std::error_code ec;
  const auto holder = SingleInstance::Claim(name_, ec);
  ASSERT_TRUE(holder) << ec.message();
  Inbox inbox;
  holder->OnMessage(inbox.Handler());
  // Let the other user reach the socket, so that only the holder's own check stands between.
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(SocketPath().c_str(), 0777), 0);
  // 0: the connection succeeded, yet the holder neither answered nor, as below, delivered the
  // text.
  EXPECT_EQ(SendAsNobody(SocketPath(), "intruder"), 0);
  ASSERT_TRUE(SingleInstance::SendToRunning(name_, "mine"));
  // Only "mine" may be in the inbox; the intruder's text must never reach the handler.
  EXPECT_EQ(inbox.WaitFor(1), std::vector<std::string>{"mine"});
}

// Without XDG_RUNTIME_DIR the files go to a folder of this user's own under a shared parent.
class InstancePathsTest : public testing::Test {
 protected:
  // The private folder: kavolane- followed by this user's uid.
  std::string Private() const { return folder_.Path() + "/kavolane-" + std::to_string(getuid()); }

  testing_env::TempFolder folder_;
  testing_env::ScopedEnv runtime_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(InstancePathsTest, MakesAPrivateFolderUnderTheSharedParent) {
  std::error_code ec;
  // The third argument asks for the folder to be created; LooksWithoutMaking passes false and gets
  // no_such_file_or_directory.
  const auto paths = posix::FindInstancePaths("main", folder_.Path(), true, ec);
  ASSERT_TRUE(paths) << ec.message();
  EXPECT_EQ(paths->socket, Private() + "/main.sock");
  EXPECT_EQ(paths->lock, Private() + "/main.lock");
  struct stat st {};
  ASSERT_EQ(lstat(Private().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstancePathsTest, LooksWithoutMaking) {
  std::error_code ec;
  EXPECT_FALSE(posix::FindInstancePaths("main", folder_.Path(), false, ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(Private()));
}

TEST_F(InstancePathsTest, NarrowsAFolderOfOursThatOthersMayEnter) {
  ASSERT_EQ(mkdir(Private().c_str(), 0777), 0);
  // chmod after mkdir because the umask may trim mkdir's mode; the folder must start open to
  // everyone.
  ASSERT_EQ(chmod(Private().c_str(), 0777), 0);
  std::error_code ec;
  ASSERT_TRUE(posix::FindInstancePaths("main", folder_.Path(), true, ec)) << ec.message();
  struct stat st {};
  ASSERT_EQ(lstat(Private().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstancePathsTest, RefusesALinkInPlaceOfTheFolder) {
  std::filesystem::create_directory(folder_.Path() + "/elsewhere");
  // A link where the folder should be is refused even though it names a real folder.
  ASSERT_EQ(symlink("elsewhere", Private().c_str()), 0);
  std::error_code ec;
  EXPECT_FALSE(posix::FindInstancePaths("main", folder_.Path(), true, ec));
  EXPECT_EQ(ec, std::errc::permission_denied);
}

TEST_F(InstancePathsTest, RefusesAFolderOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  ASSERT_EQ(mkdir(Private().c_str(), 0700), 0);
  ASSERT_EQ(chown(Private().c_str(), 65534, 65534), 0);
  std::error_code ec;
  EXPECT_FALSE(posix::FindInstancePaths("main", folder_.Path(), true, ec));
  EXPECT_EQ(ec, std::errc::permission_denied);
}

TEST_F(InstancePathsTest, NamesStayInsideTheFolder) {
  const testing_env::ScopedEnv runtime("XDG_RUNTIME_DIR", folder_.Path());
  std::error_code ec;
  // Slashes and spaces become underscores while dots stay, so "../a/b c" gives ".._a_b_c"; with
  // XDG_RUNTIME_DIR set the shared parent is not used.
  const auto paths = posix::FindInstancePaths("../a/b c", "/unused", false, ec);
  ASSERT_TRUE(paths) << ec.message();
  EXPECT_EQ(paths->socket, folder_.Path() + "/kavolane-.._a_b_c.sock");
  EXPECT_FALSE(posix::FindInstancePaths("", "/unused", false, ec));
  // A 200-character name is refused as filename_too_long.
  EXPECT_FALSE(posix::FindInstancePaths(std::string(200, 'n'), "/unused", false, ec));
  EXPECT_EQ(ec, std::errc::filename_too_long);
}

}  // namespace
}  // namespace kavo::platform
