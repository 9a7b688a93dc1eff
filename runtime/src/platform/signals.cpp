// The signals that end a program from outside: the one handler, the signals as the program
// found them, the processes forked under a box, and the file in hand when a signal comes.
#include "platform/signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

namespace sk::platform::signals {

namespace {

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kCount = std::size(kCaught);

// What each signal did before the handler came, and whether the handler is in its place.
struct sigaction g_previous[kCount];
bool g_installed[kCount] = {};
bool g_looked = false;
bool g_ignored_at_start[kCount] = {};
int g_claims = 0;

volatile std::sig_atomic_t g_caught = 0;
volatile std::sig_atomic_t g_at_once = 0;

// The box's children tell their pid on this pipe from the moment they are forked, so that the
// handler can reach a child that a library forked and waits for.
volatile std::sig_atomic_t g_child_read = -1;
volatile std::sig_atomic_t g_child_write = -1;
constexpr int kMostChildren = 8;
volatile std::sig_atomic_t g_children[kMostChildren];
volatile std::sig_atomic_t g_child_count = 0;
volatile std::sig_atomic_t g_forking_parent = 0;

// The file in hand, by its temporary name.
char g_partial[4096];
volatile std::sig_atomic_t g_writing = 0;

// Everything below up to on_signal runs in the handler: only calls safe there.
void collect_children() {
  if (g_child_read < 0) return;
  pid_t pid = 0;
  while (g_child_count < kMostChildren && read(g_child_read, &pid, sizeof pid) == sizeof pid) {
    g_children[g_child_count] = pid;
    g_child_count = g_child_count + 1;
  }
}

// A child of ours that has not ended: a pid that was reaped (and perhaps given to another
// process since) is left alone.
bool running_child(pid_t pid) {
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

void kill_children(bool reap) {
  for (int i = 0; i < g_child_count; ++i) {
    const pid_t pid = g_children[i];
    if (!running_child(pid)) continue;
    // Our own box process leads a group of its own, with whatever it started for the box.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    if (reap) {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

void end_hard(int sig) {
  collect_children();
  kill_children(true);
  if (g_writing != 0 && g_partial[0] != '\0') unlink(g_partial);
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(sig, &plain, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

extern "C" void on_signal(int sig) {
  const int saved_errno = errno;
  collect_children();
  if (g_caught != 0 || (g_at_once != 0 && g_writing == 0)) {
    // The ending did not come in time (a program stuck elsewhere), or there is no ending to wait
    // for: the process ends the hard way. The X server takes its windows away with it.
    end_hard(sig);
  } else {
    g_caught = sig;
    // A box's process goes at once, so that a program waiting for its box runs its ending.
    kill_children(false);
  }
  errno = saved_errno;
}

extern "C" void before_fork() {
  g_forking_parent = getpid();
}

extern "C" void in_child() {
  // A box forked for a program that is already ending is never shown.
  if (g_child_write >= 0 && g_caught != 0) _exit(1);
  for (std::size_t i = 0; i < kCount; ++i) {
    if (g_installed[i]) sigaction(kCaught[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
  g_claims = 0;
  g_caught = 0;
  g_at_once = 0;
  g_writing = 0;
  g_child_count = 0;
  if (g_child_write >= 0) {
    const pid_t me = getpid();
    [[maybe_unused]] const ssize_t n = write(g_child_write, &me, sizeof me);
    close(g_child_write);
    close(g_child_read);
    g_child_write = -1;
    g_child_read = -1;
  }
#ifdef __linux__
  // Ends with its parent, even with one killed by SIGKILL; a parent gone before this line is
  // seen by the parent pid having changed.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != g_forking_parent) _exit(1);
#endif
}

// The handler's signals held back while the main thread changes what it reads.
class Held {
 public:
  Held() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCaught) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~Held() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

void guard_children() {
  static const bool registered = pthread_atfork(before_fork, nullptr, in_child) == 0;
  (void)registered;
}

void catch_ending(Ending how) {
  guard_children();
  if (g_claims++ > 0) return;
  if (!g_looked) {
    g_looked = true;
    for (std::size_t i = 0; i < kCount; ++i) {
      struct sigaction now {};
      sigaction(kCaught[i], nullptr, &now);
      g_ignored_at_start[i] = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
    }
  }
  g_caught = 0;
  g_at_once = how == Ending::AtOnce ? 1 : 0;
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCaught) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCount; ++i) {
    // Ignored when the program started (nohup, a shell's background job): it stays ignored.
    if (g_ignored_at_start[i]) continue;
    g_installed[i] = sigaction(kCaught[i], &sa, &g_previous[i]) == 0;
  }
}

void release_ending() {
  if (g_claims == 0 || --g_claims > 0) return;
  for (std::size_t i = 0; i < kCount; ++i) {
    if (g_installed[i]) sigaction(kCaught[i], &g_previous[i], nullptr);
    g_installed[i] = false;
  }
}

int caught() {
  return g_caught;
}

void watch_children() {
  guard_children();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  const Held held;
  g_child_count = 0;
  g_child_read = fds[0];
  g_child_write = fds[1];
}

void unwatch_children() {
  const Held held;
  if (g_child_read >= 0) close(g_child_read);
  if (g_child_write >= 0) close(g_child_write);
  g_child_read = -1;
  g_child_write = -1;
  g_child_count = 0;
}

void begin_file(const std::string& partial) {
  const Held held;
  if (partial.size() < sizeof g_partial) {
    std::memcpy(g_partial, partial.c_str(), partial.size() + 1);
  } else {
    g_partial[0] = '\0';
  }
  g_writing = 1;
}

void finish_file() {
  {
    const Held held;
    g_writing = 0;
    g_partial[0] = '\0';
  }
  if (g_caught != 0 && g_at_once != 0) end_hard(g_caught);
}

}  // namespace sk::platform::signals
