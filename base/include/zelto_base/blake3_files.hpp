// BLAKE3 of many files at the speed of the disk: the threads of one hasher take parts of
// the files in turn (a large file splits into whole subtrees, a small one is one part), so
// both one large file and a run of small ones keep every thread busy. The threads live as
// long as the hasher and run at the disk I/O priority of the thread that made it.
#pragma once

#include "zelto_base/blake3.hpp"
#include "zelto_base/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <system_error>

namespace zelto_base::blake3 {

class FileHasher {
 public:
  // `threads` hash at once, the calling one included; 0 takes one per hardware thread.
  explicit FileHasher(unsigned threads = 0);
  ~FileHasher();
  FileHasher(const FileHasher&) = delete;
  FileHasher& operator=(const FileHasher&) = delete;

  unsigned threads() const;

  // One open regular file, from offset 0 to its end. `on_read` is called one call at a
  // time from any of the threads; its false stops the digest (operation_canceled).
  std::expected<FileHash, std::error_code> digest(int fd, const OnRead& on_read = {});

  // Files 0 .. count-1, several at once: `open(i)` gives a file's descriptor (called on
  // the calling thread, a little ahead of the hashing), `done(i, result)` its result, in
  // index order, on the calling thread. A descriptor that is not a regular file gives
  // invalid_argument. Answers operation_canceled when `on_read` stopped it; the files
  // after the stop get no result.
  using Open = std::function<std::expected<UniqueFd, std::error_code>(std::size_t)>;
  using Done = std::function<void(std::size_t, std::expected<FileHash, std::error_code>)>;
  std::expected<void, std::error_code> digest_all(std::size_t count, const Open& open,
                                                  const Done& done, const OnRead& on_read = {});

 private:
  struct Pool;
  std::unique_ptr<Pool> pool_;
};

}  // namespace zelto_base::blake3
