// The application's name for the thread I/O priority guard of the platform layer.
#pragma once

#include <zelto_platform/ioprio.hpp>

namespace zelto_desktop_lib::platform {

using zelto_platform::IdleIoGuard;
using zelto_platform::io_class_of_this_thread;

}  // namespace zelto_desktop_lib::platform
