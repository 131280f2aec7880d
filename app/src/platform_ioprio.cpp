#include "zelto_desktop_lib/platform_ioprio.hpp"

#include <linux/ioprio.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelto_desktop_lib::platform {

namespace {

// With IOPRIO_WHO_PROCESS and who = 0 the kernel acts on the calling thread only.
int get_prio() {
  return static_cast<int>(::syscall(SYS_ioprio_get, IOPRIO_WHO_PROCESS, 0));
}
int set_prio(int value) {
  return static_cast<int>(::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, 0, value));
}

}  // namespace

IdleIoGuard::IdleIoGuard() {
  const int before = get_prio();
  if (before < 0) return;
  if (set_prio(IOPRIO_PRIO_VALUE(IOPRIO_CLASS_IDLE, 0)) != 0) return;
  restore_ = before;
}

IdleIoGuard::~IdleIoGuard() {
  if (restore_ >= 0) set_prio(restore_);
}

int io_class_of_this_thread() {
  const int v = get_prio();
  return v < 0 ? -1 : static_cast<int>(IOPRIO_PRIO_CLASS(v));
}

}  // namespace zelto_desktop_lib::platform
