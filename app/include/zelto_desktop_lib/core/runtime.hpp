// The asynchronous runtime: worker threads for tasks and a larger pool for blocking work.
#pragma once

#include <asio/thread_pool.hpp>

#include <cstddef>
#include <functional>

namespace zelto_desktop_lib {

class Runtime {
 public:
  Runtime(std::size_t workers, std::size_t blocking);
  Runtime();  // one worker per hardware thread, 64 blocking threads
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();  // waits for queued work to finish

  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> work);

 private:
  asio::thread_pool workers_;
  asio::thread_pool blocking_;
};

}  // namespace zelto_desktop_lib
