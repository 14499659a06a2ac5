#include "base/partial_files.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace linkwright {

namespace {

// More than the files one process writes at once: every output, and a
// study's per-point logs, one a worker.
constexpr std::size_t kSlots = 1024;

enum SlotState : int { kFree, kFilling, kHeld };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

// The one table a signal handler can reach; static storage, so its untouched
// pages cost nothing.
std::array<Slot, kSlots> slots;

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

extern "C" void removePartialFilesAndEnd(int signalNumber) {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kHeld) ::unlink(slot.path);
  }
  // SA_RESETHAND has put the default action back: the signal, raised again
  // and unblocked, ends the process with its own status.
  ::raise(signalNumber);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signalNumber);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
}

}  // namespace

int PartialFileMark::mark(std::string_view path) noexcept {
  release();
  if (path.size() >= PATH_MAX) return ENAMETOOLONG;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
      continue;
    std::memcpy(slots[i].path, path.data(), path.size());
    slots[i].path[path.size()] = '\0';
    slots[i].state.store(kHeld, std::memory_order_release);
    slot_ = static_cast<int>(i);
    return 0;
  }
  return EMFILE;
}

void PartialFileMark::release() noexcept {
  if (slot_ < 0) return;
  slots[static_cast<std::size_t>(slot_)].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

void removePartialFilesOnInterrupt() {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = removePartialFilesAndEnd;
    sigemptyset(&action.sa_mask);
    // The other two wait while the list is cleared, so it is cleared once.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace linkwright
