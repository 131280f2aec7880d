// libFuzzer target: the media probe on arbitrary file contents. The bytes are put in an
// anonymous in-memory file, so the probe opens, checks and reads it as it does a real one.
#include "zelto_play/probe.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("probe", MFD_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  (void)zelto_play::probe::probe("/proc/self/fd/" + std::to_string(fd));
  ::close(fd);
  return 0;
}
