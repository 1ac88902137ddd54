// Ctrl-C for long commands. While an InterruptStop lives, the first SIGINT asks the command's
// work to stop, as the window's stop button does: the work finishes its current item, leaves
// nothing half-written, and the command exits with kExitStopped. The handler only sets a
// flag and writes a byte to a pipe; a watcher thread turns that into request_stop(), which
// is not safe to call from a signal handler. The handler is installed for one signal only,
// so a second Ctrl-C has the default effect and ends a command that does not stop.
//
// One InterruptStop at a time per process (commands run one after another).
#pragma once

#include <pthread.h>
#include <signal.h>

#include <stop_token>

namespace kavo::cli {

class InterruptStop {
 public:
  // With `alsoTerminate`, SIGTERM stops the work as Ctrl-C does: for commands that run until
  // they are told to end.
  explicit InterruptStop(bool alsoTerminate = false);
  ~InterruptStop();  // puts back the dispositions found at construction
  InterruptStop(const InterruptStop&) = delete;
  InterruptStop& operator=(const InterruptStop&) = delete;

  // Stops once a Ctrl-C arrived (the watcher may deliver it a moment after the signal).
  std::stop_token Token() const { return source_.get_token(); }
  // Whether a Ctrl-C arrived while this lived; true as soon as the handler ran.
  bool Interrupted() const;

 private:
  void StartWatcher();
  void Watch();

  std::stop_source source_;
  struct sigaction previous_ {};
  struct sigaction previousTerminate_ {};
  bool installed_ = false;
  bool terminateInstalled_ = false;
  pthread_t watcher_{};
  bool watcherStarted_ = false;
};

// The token of the InterruptStop that lives now; one that never stops when there is none.
// Lets work started deep inside a command (and tests) see the stop without being handed it.
std::stop_token CurrentInterruptToken();

}  // namespace kavo::cli
