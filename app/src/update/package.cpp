/*
 * Holds package bytes in one anonymous memory mapping of fixed capacity. with_room maps it, append
 * fills it from the front without ever relocating the data, and the destructor unmaps it. Moves
 * hand the mapping over and leave the source empty, so it is unmapped once.
 */
#include "zelto_desktop_lib/update/package.hpp"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelto_desktop_lib::update {

std::expected<Package, std::string> Package::with_room(std::size_t capacity) {
  Package p;
  // mmap refuses a length of zero, so an empty package has no mapping.
  if (capacity == 0) return p;
  // Pages take memory only once written, so a large capacity costs little for a small package.
  void* at = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) return std::unexpected(std::string(std::strerror(errno)));
  p.data_ = static_cast<char*>(at);
  p.capacity_ = capacity;
  return p;
}

Package::Package(Package&& o) noexcept
    : data_(std::exchange(o.data_, nullptr)),
      size_(std::exchange(o.size_, 0)),
      capacity_(std::exchange(o.capacity_, 0)) {}

Package& Package::operator=(Package&& o) noexcept {
  if (this != &o) {
    // Takes over the old mapping and unmaps it at the end of this block.
    Package gone(std::move(*this));
    data_ = std::exchange(o.data_, nullptr);
    size_ = std::exchange(o.size_, 0);
    capacity_ = std::exchange(o.capacity_, 0);
  }
  return *this;
}

Package::~Package() {
  if (data_ != nullptr) (void)::munmap(data_, capacity_);
}

bool Package::append(std::string_view piece) {
  // size_ never exceeds capacity_, so the subtraction cannot wrap as a sum could. A piece that
  // does not fit is refused whole.
  if (piece.size() > capacity_ - size_) return false;
  if (!piece.empty()) std::memcpy(data_ + size_, piece.data(), piece.size());
  size_ += piece.size();
  return true;
}

}  // namespace zelto_desktop_lib::update
