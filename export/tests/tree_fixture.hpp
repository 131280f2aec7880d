// A temporary folder filled by the test, removed with everything in it afterwards.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace export_test {

class Tree {
 public:
  Tree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelto-export-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  ~Tree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  const std::string& root() const { return root_; }
  std::string at(const std::string& rel) const { return root_ + "/" + rel; }

  // A file of `bytes` bytes; sizes past a few MB are sparse.
  void file(const std::string& rel, std::uint64_t bytes) const {
    std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
    const int fd = ::open(at(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (bytes <= (1u << 20)) {
      const std::string fill(bytes, 'x');
      (void)!::write(fd, fill.data(), fill.size());
    } else {
      (void)!::ftruncate(fd, static_cast<off_t>(bytes));
    }
    ::close(fd);
  }
  // A file of `bytes` real bytes of `c`, written in 1 MiB steps.
  void filled(const std::string& rel, std::uint64_t bytes, char c) const {
    std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
    std::ofstream out(at(rel), std::ios::binary);
    const std::string block(1u << 20, c);
    for (std::uint64_t left = bytes; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
      out.write(block.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  void text(const std::string& rel, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
    std::ofstream(at(rel), std::ios::binary) << content;
  }
  void dir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }

 private:
  std::string root_;
};

}  // namespace export_test
