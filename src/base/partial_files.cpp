#include "base/partial_files.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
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

// The output that an interrupt cuts back, while its point is not negative.
std::atomic<int> partialOutputDescriptor{-1};
std::atomic<long long> partialOutputPoint{-1};

static_assert(std::atomic<long long>::is_always_lock_free, "the signal handler reads the point");

// Set once an interrupt's handler runs; marked files being made meanwhile.
std::atomic<bool> ending{false};
std::atomic<int> makings{0};

// Waiting a millisecond at a time, at most this long, so a making stuck in a
// stalled file system cannot hold the end back.
constexpr int kLongestWaitForMakingsMs = 2000;

sigset_t interrupts() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

extern "C" void removePartialFilesAndEnd(int signalNumber) {
  ending.store(true);
  for (int waited = 0; makings.load() != 0 && waited < kLongestWaitForMakingsMs; ++waited) {
    ::poll(nullptr, 0, 1);
  }
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kHeld) ::unlink(slot.path);
  }
  if (const long long point = partialOutputPoint.load(std::memory_order_acquire); point >= 0) {
    ::ftruncate(partialOutputDescriptor.load(), static_cast<off_t>(point));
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

PartialOutputMark::PartialOutputMark(int fileDescriptor, long long point) noexcept {
  partialOutputDescriptor.store(fileDescriptor);
  partialOutputPoint.store(point, std::memory_order_release);
}

PartialOutputMark::~PartialOutputMark() {
  partialOutputPoint.store(-1, std::memory_order_release);
}

PartialFileMaking::PartialFileMaking() noexcept {
  const sigset_t blocked = interrupts();
  ::pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
  makings.fetch_add(1);
  if (ending.load()) {
    makings.fetch_sub(1);
    // The process is ending and has removed its partial files: this one is
    // never made.
    for (;;) ::pause();
  }
}

PartialFileMaking::~PartialFileMaking() {
  makings.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

void removePartialFilesOnInterrupt() {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
      continue;
    struct sigaction action {};
    action.sa_handler = removePartialFilesAndEnd;
    // The other two wait while the list is cleared, so it is cleared once.
    action.sa_mask = interrupts();
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    ::sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace linkwright
