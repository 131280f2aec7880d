/*
 * Takes the mutex between threads first, then the file lock between processes; if the second
 * fails, returning releases the first.
 */
#include "zelto_desktop_lib/core/store_lock.hpp"

namespace zelto_desktop_lib {

std::expected<StoreLock, std::error_code> StoreLock::take(std::mutex& in_process,
                                                          const std::filesystem::path& store) {
  std::unique_lock held(in_process);
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(store));
  if (!across) return std::unexpected(across.error());
  return StoreLock(std::move(held), std::move(*across));
}

}  // namespace zelto_desktop_lib
