/*
 * Launches that share one folder are told apart here: the first `acquire` yields a listener, a
 * later one is handed over and leaves a request on that listener. The folder normally comes from
 * `runtime_dir`, which is checked separately by pointing XDG_RUNTIME_DIR at a temporary directory
 * and putting the variable back afterwards.
 */
#include "zelto_desktop_lib/shell/single_instance.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

using namespace zelto_desktop_lib::shell;
namespace fs = std::filesystem;

namespace {

fs::path temp_dir() {
  char tmpl[] = "/tmp/zelto-instance-XXXXXX";
  EXPECT_NE(::mkdtemp(tmpl), nullptr);
  return tmpl;
}

}  // namespace

TEST(SingleInstance, SecondLaunchIsHandedToTheFirst) {
  const fs::path dir = temp_dir();
  auto first = InstanceGuard::acquire(dir);
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(std::holds_alternative<InstanceGuard::First>(*first));
  // `get()` leaves ownership with `first`, so this number is valid only until `*first` is
  // overwritten below.
  const int listener = std::get<InstanceGuard::First>(*first).listener.get();

  auto second = InstanceGuard::acquire(dir);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(std::holds_alternative<InstanceGuard::Handed>(*second));
  // One handed launch leaves exactly one request, and with none left the call returns false
  // instead of blocking.
  EXPECT_TRUE(take_request(listener));
  EXPECT_FALSE(take_request(listener));  // nobody else is waiting

  // Once the first instance is gone, the next launch is the first again.
  *first = InstanceGuard::Handed{};
  auto third = InstanceGuard::acquire(dir);
  ASSERT_TRUE(third) << third.error();
  EXPECT_TRUE(std::holds_alternative<InstanceGuard::First>(*third));
  fs::remove_all(dir);
}

TEST(SingleInstance, RuntimeFolderIsPrivate) {
  const fs::path base = temp_dir();
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because `setenv` may invalidate the pointer that `getenv` returned.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  auto dir = runtime_dir();
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_EQ(*dir, base / "zelto");
  struct stat st {};
  ASSERT_EQ(::stat(dir->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A file in the folder's place is refused, not followed.
  fs::remove_all(*dir);
  // The link leads to a real directory, so a check that followed links would accept it.
  fs::create_symlink("/tmp", *dir);
  EXPECT_FALSE(runtime_dir());
  if (old != nullptr) {
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
  // Removes the link itself, not the /tmp it points to.
  fs::remove_all(base);
}
