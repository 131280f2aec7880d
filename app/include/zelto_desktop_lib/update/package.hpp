// The downloaded package's bytes: one anonymous mapping of the largest size allowed, of
// which only the pages written take memory, so the package is held once and never copied
// while it grows.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::update {

class Package {
 public:
  Package() = default;
  // Room for up to `capacity` bytes; the error text when no mapping can be made.
  static std::expected<Package, std::string> with_room(std::size_t capacity);

  Package(Package&& o) noexcept;
  Package& operator=(Package&& o) noexcept;
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;
  ~Package();

  // False when `piece` does not fit any more.
  bool append(std::string_view piece);
  std::string_view bytes() const { return {data_, size_}; }
  std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zelto_desktop_lib::update
