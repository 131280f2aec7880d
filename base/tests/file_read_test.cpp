/*
 * Checks that the bounded readers accept regular files only, and that they never hang on anything
 * else. The fixture builds one folder with a ten-byte store, links, a FIFO, a link to an endless
 * device, a subfolder and a socket. The main test runs each of them through both the path form and
 * the folder-descriptor form and expects the same outcome.
 */
#include "zelto_base/file_read.hpp"

#include "zelto_base/unique_fd.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

namespace fs = std::filesystem;
namespace fr = zelto_base::file_read;

class FileRead : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelto-file-read-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Ten bytes, so that caps of 10 and 9 fall on either side of the limit.
    std::ofstream(dir_ / "store.json") << "0123456789";
    fs::create_symlink(dir_ / "store.json", dir_ / "link.json");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    // A device that never reaches its end: a reader trusting only end of file would not stop.
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_symlink(dir_ / "fifo", dir_ / "to-fifo");
    fs::create_directory(dir_ / "folder");
    sock_ = make_socket(dir_ / "sock");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static zelto_base::UniqueFd make_socket(const fs::path& p) {
    zelto_base::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }

  fs::path dir_;
  zelto_base::UniqueFd sock_;
};

TEST_F(FileRead, ReadsOnlyRegularFilesUpToTheCap) {
  // A default error code tests as false, which the loop below takes to mean that the read should
  // succeed.
  const std::error_code ok;
  const std::error_code not_regular = fr::not_regular();
  auto errc = [](std::errc e) { return std::make_error_code(e); };
  struct Case {
    const char* name;
    fr::Links links;
    std::size_t cap;
    std::error_code error;  // none for a successful read of "0123456789"
  };
  const Case cases[] = {
      {"store.json", fr::Links::follow, 10, ok},
      {"store.json", fr::Links::follow, 9, errc(std::errc::file_too_large)},
      {"link.json", fr::Links::follow, 100, ok},
      {"link.json", fr::Links::refuse, 100, errc(std::errc::too_many_symbolic_link_levels)},
      {"none", fr::Links::follow, 100, errc(std::errc::no_such_file_or_directory)},
      {"fifo", fr::Links::follow, 100, not_regular},
      {"to-fifo", fr::Links::follow, 100, not_regular},
      {"zero", fr::Links::follow, 100, not_regular},
      {"folder", fr::Links::follow, 100, errc(std::errc::is_a_directory)},
      {"sock", fr::Links::follow, 100, not_regular},
  };
  zelto_base::UniqueFd dir(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& c : cases) {
    // A FIFO with no writer would block an ordinary open for ever.
    auto by_path =
        std::async(std::launch::async, [&] { return fr::whole(dir_ / c.name, c.cap, c.links); });
    // The call runs on its own thread so that a hang becomes a failed check after 30 seconds.
    // Without the release below, get() would then wait for ever.
    const bool answered = by_path.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // A writer releases a reader stuck in open, so a failure cannot hang the run.
    if (!answered) ::close(::open((dir_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(answered) << c.name;
    auto at = fr::whole_at(dir.get(), c.name, c.cap, c.links);
    // The future's result can be taken only once, so it is fetched here and put beside the other
    // form's.
    for (const auto& r : {by_path.get(), at}) {
      if (!c.error) {
        ASSERT_TRUE(r) << c.name << ": " << r.error().message();
        EXPECT_EQ(*r, "0123456789");
      } else {
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error(), c.error) << c.name << ": " << r.error().message();
      }
    }
  }
}

TEST_F(FileRead, HeadReadsTheFirstBytesOfAnyLength) {
  EXPECT_EQ(fr::head(dir_ / "store.json", 4).value().bytes, "0123");
  EXPECT_EQ(fr::head(dir_ / "store.json", 4).value().size, 10u);  // the whole file's size
  // Asking for more than the file holds is no error; the bytes there are come back.
  EXPECT_EQ(fr::head(dir_ / "store.json", 100).value().bytes, "0123456789");
  EXPECT_FALSE(fr::head(dir_ / "zero", 4));
  zelto_base::UniqueFd dir(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(fr::head_at(dir.get(), "store.json", 3).value().bytes, "012");
  // With no link mode given, head_at refuses a symbolic link.
  EXPECT_FALSE(fr::head_at(dir.get(), "link.json", 3));
}
