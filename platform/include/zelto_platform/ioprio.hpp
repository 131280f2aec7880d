// Disk I/O priority of the calling thread (ioprio_set with IOPRIO_WHO_PROCESS and who = 0,
// which the kernel applies to the calling thread only).
#pragma once

namespace zelto_platform {

// The calling thread's I/O priority value (class and level), or -1 when it cannot be read.
int io_priority_of_this_thread();

// Gives the calling thread an I/O priority value read by io_priority_of_this_thread; a
// negative value or a refused change is ignored.
void set_io_priority_of_this_thread(int value);

// The calling thread's I/O priority class (IOPRIO_CLASS_*), or -1 when it cannot be read.
int io_class_of_this_thread();

// Low disk I/O priority (the idle class) for the calling thread while a guard lives; the
// former priority comes back at the end.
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

}  // namespace zelto_platform
