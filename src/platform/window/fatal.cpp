// The fatal filter on Linux: the fatal signals run the game's filter on a
// stack of their own, and then the process ends by the same signal.
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/window/window.h"

static const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
static constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

static std::atomic<FatalFilter> g_filter{nullptr};
static struct sigaction g_previous[kSignalCount];
static bool g_installed = false;
// Read by any thread that asks whether the filter runs, written inside the handler.
static std::atomic<int> g_in_filter{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");
// A stack overflow must still find room to run the filter.
alignas(16) static char g_signal_stack[64 * 1024];

[[noreturn]] static void EndBySignal(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

static void OnFatalSignal(int sig, siginfo_t* si, void*) {
  // A fault inside the filter ends the process at once.
  if (g_in_filter.exchange(1) != 0) EndBySignal(sig);
  FatalFilter filter = g_filter.load();
  if (filter != nullptr) {
    FatalSignalInfo info = {sig, si != nullptr ? si->si_addr : nullptr};
    filter(&info);
  }
  EndBySignal(sig);
}

int32_t FatalFilterRunning() { return g_in_filter.load() != 0 ? 1 : 0; }

FatalFilter SetUnhandledExceptionFilter(FatalFilter filter) {
  FatalFilter before = g_filter.exchange(filter);
  if (filter != nullptr && !g_installed) {
    stack_t ss {};
    ss.ss_sp = g_signal_stack;
    ss.ss_size = sizeof g_signal_stack;
    ss.ss_flags = 0;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; i++) sigaction(kFatalSignals[i], &sa, &g_previous[i]);
    g_installed = true;
  } else if (filter == nullptr && g_installed) {
    for (int i = 0; i < kSignalCount; i++) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
    g_installed = false;
  }
  return before;
}
