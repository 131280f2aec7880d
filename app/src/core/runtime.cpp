/*
 * Runs tasks on two thread pools, so that work that blocks takes no thread from ordinary tasks;
 * destruction waits for both.
 */
#include "zelto_desktop_lib/core/runtime.hpp"

#include <asio/post.hpp>

#include <algorithm>
#include <thread>

namespace zelto_desktop_lib {

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : workers_(workers), blocking_(blocking) {}

// hardware_concurrency may return 0 when the number is unknown, hence the floor of 2.
Runtime::Runtime() : Runtime(std::max(2u, std::thread::hardware_concurrency()), 64) {}

Runtime::~Runtime() {
  workers_.join();
  blocking_.join();
}

void Runtime::spawn(std::function<void()> task) {
  asio::post(workers_, std::move(task));
}

void Runtime::spawn_blocking(std::function<void()> work) {
  asio::post(blocking_, std::move(work));
}

}  // namespace zelto_desktop_lib
