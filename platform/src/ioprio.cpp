/*
 * Reads and sets the calling thread's I/O priority through raw system calls, and lets IdleIoGuard
 * hold that thread in the idle class while the guard lives. Both calls act on whichever thread
 * runs them, so a guard has to be destroyed on the thread that made it.
 */
#include "zelto_platform/ioprio.hpp"

#include <linux/ioprio.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelto_platform {

namespace {

int set_prio(int value) {
  return static_cast<int>(::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, value));
}

}  // namespace

int io_priority_of_this_thread() {
  return static_cast<int>(::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0));
}

void set_io_priority_of_this_thread(int value) {
  if (value >= 0) (void)set_prio(value);
}

int io_class_of_this_thread() {
  const int v = io_priority_of_this_thread();
  return v < 0 ? -1 : static_cast<int>(IOPRIO_PRIO_CLASS(v));
}

IdleIoGuard::IdleIoGuard() {
  const int before = io_priority_of_this_thread();
  if (before < 0) return;
  if (set_prio(IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0)) != 0) return;
  // Recorded only after the switch has worked, because the destructor puts back any value that is
  // not negative.
  restore_ = before;
}

IdleIoGuard::~IdleIoGuard() {
  if (restore_ >= 0) set_prio(restore_);
}

}  // namespace zelto_platform
