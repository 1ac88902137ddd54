#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/posix/host_io.h"
#include "platform/posix/instance_paths.h"

namespace kavo::platform {

namespace {

using posix::LastError;
using posix::RetryOnEintr;

// One message per connection: the sender writes the argument and closes its side; the holder
// answers kAck once it has taken the message in.
constexpr std::size_t kMaxMessageBytes = 64 * 1024;
constexpr char kAck = 'K';
constexpr int kPeerTimeoutSeconds = 2;
constexpr int kListenBacklog = 16;
constexpr mode_t kLockFileMode = 0600;
constexpr std::string_view kSharedTempFolder = "/tmp";

// A descriptor closed with its owner.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { posix::CloseFd(fd_); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) posix::CloseFd(std::exchange(fd_, std::exchange(other.fd_, -1)));
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::optional<sockaddr_un> AddressOf(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  return address;
}

// A peer that does not answer must not hold up the listener (or the sender) for long.
void SetPeerTimeouts(int fd) {
  const timeval timeout{kPeerTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

// Only processes of the same user may hand over arguments, and only to their own holder.
bool PeerIsSameUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof(peer);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent =
        RetryOnEintr([&] { return send(fd, data.data(), data.size(), MSG_NOSIGNAL); });
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// The whole message: everything up to the sender's end of stream; nothing when it is too
// long, or the sender stalls or breaks off.
std::optional<std::string> ReceiveMessage(int fd) {
  std::string message;
  char buffer[4096];
  for (;;) {
    const ssize_t got = RetryOnEintr([&] { return recv(fd, buffer, sizeof(buffer), 0); });
    if (got == 0) return message;
    if (got < 0 || message.size() + static_cast<std::size_t>(got) > kMaxMessageBytes) {
      return std::nullopt;
    }
    message.append(buffer, static_cast<std::size_t>(got));
  }
}

// Takes the lock without waiting: the descriptor holding it, or an empty one with ec clear
// when another process holds it.
UniqueFd TakeLock(const std::string& lockPath, std::error_code& ec) {
  UniqueFd lock(RetryOnEintr([&] {
    return open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  }));
  if (!lock) {
    ec = LastError();
    return lock;
  }
  if (RetryOnEintr([&] { return flock(lock.Get(), LOCK_EX | LOCK_NB); }) != 0) {
    if (errno != EWOULDBLOCK) ec = LastError();
    return UniqueFd();
  }
  return lock;
}

// Binds the socket anew: a socket file left by a holder that died goes first (the lock,
// released by its death, says nobody listens there).
UniqueFd Listen(const std::string& socketPath, std::error_code& ec) {
  const std::optional<sockaddr_un> address = AddressOf(socketPath);
  UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!address || !listener) {
    ec = address ? LastError() : std::make_error_code(std::errc::filename_too_long);
    return UniqueFd();
  }
  unlink(socketPath.c_str());
  const auto* raw = reinterpret_cast<const sockaddr*>(&*address);
  if (bind(listener.Get(), raw, sizeof(*address)) != 0 ||
      listen(listener.Get(), kListenBacklog) != 0) {
    ec = LastError();
    return UniqueFd();
  }
  return listener;
}

// The holder: a listener thread that takes messages in, acknowledges them and hands them to
// the handler, or keeps them until there is one. The handler runs on that thread only.
class PosixSingleInstance final : public SingleInstance {
 public:
  PosixSingleInstance(posix::InstancePaths paths, UniqueFd lock, UniqueFd listener,
                      UniqueFd wakeRead, UniqueFd wakeWrite)
      : paths_(std::move(paths)),
        lock_(std::move(lock)),
        listener_(std::move(listener)),
        wakeRead_(std::move(wakeRead)),
        wakeWrite_(std::move(wakeWrite)) {}

  ~PosixSingleInstance() override {
    {
      std::lock_guard guard(mutex_);
      stopping_ = true;
    }
    Wake();
    if (thread_.joinable()) thread_.join();
    // Still holding the lock: no new holder can have bound a socket of its own there yet.
    unlink(paths_.socket.c_str());
  }

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }

  void OnMessage(std::function<void(std::string)> handler) override {
    {
      std::lock_guard guard(mutex_);
      handler_ = std::move(handler);
    }
    Wake();  // the listener delivers what came before
  }

 private:
  void Wake() {
    const char byte = 0;
    RetryOnEintr([&] { return write(wakeWrite_.Get(), &byte, 1); });
  }

  void DrainWakes() {
    char bytes[64];
    while (RetryOnEintr([&] { return read(wakeRead_.Get(), bytes, sizeof(bytes)); }) > 0) {
    }
  }

  bool Stopping() {
    std::lock_guard guard(mutex_);
    return stopping_;
  }

  void Run() {
    for (;;) {
      pollfd fds[2] = {{listener_.Get(), POLLIN, 0}, {wakeRead_.Get(), POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) DrainWakes();
      if (Stopping()) return;
      if (fds[0].revents != 0) Serve();
      DeliverQueued();
    }
  }

  void Serve() {
    const UniqueFd peer(accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!peer || !PeerIsSameUser(peer.Get())) return;
    SetPeerTimeouts(peer.Get());
    std::optional<std::string> message = ReceiveMessage(peer.Get());
    if (!message || !SendAll(peer.Get(), std::string_view(&kAck, 1))) return;
    std::lock_guard guard(mutex_);
    queue_.push_back(std::move(*message));
  }

  void DeliverQueued() {
    for (;;) {
      std::function<void(std::string)> handler;
      std::string message;
      {
        std::lock_guard guard(mutex_);
        if (!handler_ || queue_.empty() || stopping_) return;
        handler = handler_;
        message = std::move(queue_.front());
        queue_.pop_front();
      }
      handler(std::move(message));
    }
  }

  const posix::InstancePaths paths_;
  const UniqueFd lock_;  // released, with the claim, when the descriptor closes
  const UniqueFd listener_;
  const UniqueFd wakeRead_;
  const UniqueFd wakeWrite_;
  std::mutex mutex_;
  std::function<void(std::string)> handler_;  // guarded by mutex_
  std::deque<std::string> queue_;             // guarded by mutex_
  bool stopping_ = false;                     // guarded by mutex_
  std::thread thread_;
};

bool MakeWakePipe(UniqueFd& read, UniqueFd& write, std::error_code& ec) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ec = LastError();
    return false;
  }
  read = UniqueFd(fds[0]);
  write = UniqueFd(fds[1]);
  return true;
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::Claim(std::string_view name, std::error_code& ec) {
  ec.clear();
  std::optional<posix::InstancePaths> paths =
      posix::FindInstancePaths(name, kSharedTempFolder, true, ec);
  if (!paths) return nullptr;
  UniqueFd lock = TakeLock(paths->lock, ec);
  if (!lock) return nullptr;
  UniqueFd listener = Listen(paths->socket, ec);
  UniqueFd wakeRead;
  UniqueFd wakeWrite;
  if (!listener || !MakeWakePipe(wakeRead, wakeWrite, ec)) return nullptr;
  auto instance =
      std::make_unique<PosixSingleInstance>(std::move(*paths), std::move(lock), std::move(listener),
                                            std::move(wakeRead), std::move(wakeWrite));
  try {
    instance->Start();
  } catch (const std::system_error& error) {  // no thread to be had: a resource limit
    ec = error.code();
    return nullptr;
  }
  return instance;
}

bool SingleInstance::SendToRunning(std::string_view name, std::string_view argument) {
  std::error_code ec;
  const std::optional<posix::InstancePaths> paths =
      posix::FindInstancePaths(name, kSharedTempFolder, false, ec);
  if (!paths || argument.size() > kMaxMessageBytes) return false;
  const std::optional<sockaddr_un> address = AddressOf(paths->socket);
  const UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!address || !fd) return false;
  SetPeerTimeouts(fd.Get());  // the wait for the answer is bounded as well
  const auto* raw = reinterpret_cast<const sockaddr*>(&*address);
  if (RetryOnEintr([&] { return connect(fd.Get(), raw, sizeof(*address)); }) != 0 ||
      !PeerIsSameUser(fd.Get()) || !SendAll(fd.Get(), argument) ||
      shutdown(fd.Get(), SHUT_WR) != 0) {
    return false;
  }
  char answer = 0;
  return RetryOnEintr([&] { return recv(fd.Get(), &answer, 1, 0); }) == 1 && answer == kAck;
}

}  // namespace kavo::platform
