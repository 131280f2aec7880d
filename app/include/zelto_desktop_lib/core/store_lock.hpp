// One store of the data folder held for a load-change-save: the in-process lock first, then
// the lock file beside the store, since tools and a second instance with its own data-folder
// override may change the same store at the same time.
#pragma once

#include <zelto_base/file_lock.hpp>

#include <expected>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace zelto_desktop_lib {

class StoreLock {
 public:
  // Waits for both; fails (the in-process lock released again) when the lock file cannot be
  // opened, as on a read-only data folder.
  static std::expected<StoreLock, std::error_code> take(std::mutex& in_process,
                                                        const std::filesystem::path& store);

 private:
  StoreLock(std::unique_lock<std::mutex> held, zelto_base::FileLock across)
      : held_(std::move(held)), across_(std::move(across)) {}
  std::unique_lock<std::mutex> held_;
  zelto_base::FileLock across_;  // declared last, so released first
};

}  // namespace zelto_desktop_lib
