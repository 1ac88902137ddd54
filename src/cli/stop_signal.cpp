#include "cli/stop_signal.h"

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace kavo::cli {

namespace {

constexpr char kInterruptByte = 'i';
constexpr char kQuitByte = 'q';

static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch lock-free state");
std::atomic<bool> interrupted{false};
// Made once and never closed: a handler that runs late never writes to a reused descriptor.
// Both ends are non-blocking, so the handler cannot hang on a full pipe.
int wakePipe[2] = {-1, -1};
std::once_flag pipeMade;

std::mutex currentMutex;
std::stop_token currentToken;

extern "C" void OnInterrupt(int) {
  const int savedErrno = errno;
  interrupted.store(true);
  const char byte = kInterruptByte;
  [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

bool WakePipeReady() {
  std::call_once(pipeMade, [] {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  });
  return wakePipe[0] >= 0;
}

// Bytes left by an earlier scope (a Ctrl-C that came as it ended) must not stop this one.
void DrainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

InterruptStop::InterruptStop(bool alsoTerminate) {
  if (!WakePipeReady()) return;  // without the pipe Ctrl-C keeps its default effect
  struct sigaction current {};
  // A command started with Ctrl-C ignored (a background job) goes on ignoring it.
  const bool interruptIgnored =
      sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN;
  if (interruptIgnored && !alsoTerminate) return;
  DrainWakePipe();
  interrupted.store(false);
  StartWatcher();
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: the second Ctrl-C kills. SA_RESTART: the work's reads and writes go on.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  if (!interruptIgnored) installed_ = sigaction(SIGINT, &action, &previous_) == 0;
  if (alsoTerminate) terminateInstalled_ = sigaction(SIGTERM, &action, &previousTerminate_) == 0;
  std::lock_guard lock(currentMutex);
  currentToken = source_.get_token();
}

InterruptStop::~InterruptStop() {
  {
    std::lock_guard lock(currentMutex);
    currentToken = {};
  }
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
  if (terminateInstalled_) sigaction(SIGTERM, &previousTerminate_, nullptr);
  if (!watcherStarted_) return;
  const char byte = kQuitByte;
  while (write(wakePipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
  pthread_join(watcher_, nullptr);
}

// A bare thread that never allocates: a std::thread frees its start state on the new thread,
// and glibc gives a thread's first malloc or free an arena of its own, 64 MiB of address
// space mapped and unmapped again, which cost a short command more than its work.
void InterruptStop::StartWatcher() {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  constexpr std::size_t kWatcherStack = 64 * 1024;
  pthread_attr_setstacksize(&attributes, kWatcherStack);
  const auto run = [](void* self) -> void* {
    static_cast<InterruptStop*>(self)->Watch();
    return nullptr;
  };
  watcherStarted_ = pthread_create(&watcher_, &attributes, run, this) == 0;
  pthread_attr_destroy(&attributes);
}

bool InterruptStop::Interrupted() const { return interrupted.load(); }

void InterruptStop::Watch() {
  for (;;) {
    pollfd wake{wakePipe[0], POLLIN, 0};
    if (poll(&wake, 1, -1) < 0 && errno != EINTR) return;
    char bytes[64];
    const ssize_t got = read(wakePipe[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes[i] == kInterruptByte) source_.request_stop();
      if (bytes[i] == kQuitByte) return;
    }
  }
}

std::stop_token CurrentInterruptToken() {
  std::lock_guard lock(currentMutex);
  return currentToken;
}

}  // namespace kavo::cli
