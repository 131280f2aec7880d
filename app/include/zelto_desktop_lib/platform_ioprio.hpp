// Low disk I/O priority for the calling thread while a guard lives.
// Linux only: ioprio_set on the thread itself; the former priority comes back at the end.
#pragma once

namespace zelto_desktop_lib::platform {

class IdleIoGuard {
 public:
  IdleIoGuard();  // a failure to lower the priority is ignored; the work just runs at normal speed
  ~IdleIoGuard();
  IdleIoGuard(const IdleIoGuard&) = delete;
  IdleIoGuard& operator=(const IdleIoGuard&) = delete;

  bool lowered() const { return restore_ >= 0; }

 private:
  int restore_ = -1;  // the thread's former priority value, or -1 when nothing was changed
};

// The calling thread's I/O priority class (IOPRIO_CLASS_*), or -1 when it cannot be read.
int io_class_of_this_thread();

}  // namespace zelto_desktop_lib::platform
