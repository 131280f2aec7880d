// Moving one item (file, folder tree or symbolic link) to the user's Trash, from where the
// user can still put it back by hand. On Linux that is the freedesktop.org Trash through
// GIO: the home trash for items on the home folder's file system, the volume's
// ".Trash-<uid>" (or a shared ".Trash") on other volumes. Nothing is ever deleted instead.
#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_platform::trash {

struct Error {
  enum class Kind : unsigned char {
    failed,       // the item stays where it was
    interrupted,  // the call was cancelled; nothing further should be tried
  };
  Kind kind = Kind::failed;
  std::string message;  // the facility's own description
};

class Trash {
 public:
  Trash() = default;
  Trash(const Trash&) = delete;
  Trash& operator=(const Trash&) = delete;
  virtual ~Trash() = default;

  // Moves the entry at `path` (a link itself, never what it points to) to the Trash.
  virtual std::expected<void, Error> send(const std::string& path) = 0;
};

// The freedesktop.org Trash through GIO's g_file_trash.
std::shared_ptr<Trash> gio();

// For tests: remembers what it was given and parks each item in `bin` (a folder on the
// same file system) by a rename, so that the item is gone from where it was. A path
// given to fail_on() fails with its message; one given to interrupt_on() answers
// interrupted. Neither touches the item.
class MemoryTrash final : public Trash {
 public:
  explicit MemoryTrash(std::string bin) : bin_(std::move(bin)) {}
  std::expected<void, Error> send(const std::string& path) override;

  void fail_on(std::string path, std::string message);
  void interrupt_on(std::string path);
  std::vector<std::string> sent();

 private:
  std::mutex lock_;
  std::string bin_;
  std::vector<std::string> sent_;
  std::vector<std::pair<std::string, std::string>> failing_;
  std::vector<std::string> interrupting_;
};

}  // namespace zelto_platform::trash
