/*
 * Checks that Child reports exit statuses, passes on nothing but the standard streams, and leaves
 * no process behind when dropped. The tests run real programs and then ask the kernel whether this
 * process has any children left, so a child left by one test would also fail another run in the
 * same process.
 */
#include "zelto_platform/child.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using zelto_platform::Child;

bool no_children_left() {
  // A running child would give 0 and an unreaped one its pid; only ECHILD means there is none of
  // either kind.
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(Child, ExitStatusSignalAndMissingProgram) {
  auto ok = Child::spawn("/bin/sh", {"-c", "exit 0"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->wait(), 0);
  auto three = Child::spawn("/bin/sh", {"-c", "exit 3"});
  ASSERT_TRUE(three);
  EXPECT_EQ(three->wait(), 3);
  auto killed = Child::spawn("/bin/sh", {"-c", "kill -9 $$"});
  ASSERT_TRUE(killed);
  EXPECT_EQ(killed->wait(), std::nullopt) << "a signal is no exit status";
  EXPECT_FALSE(Child::spawn("/nonexistent/program", {}));
  EXPECT_TRUE(no_children_left());
}

TEST(Child, OnlyTheStandardStreamsAreInherited) {
  // Opened without close-on-exec, as a lock or a socket of the application may be.
  const int stray = ::open("/dev/null", O_RDONLY);
  // A number below 3 would take the place of a standard stream, and a leak would not show in the
  // listing.
  ASSERT_GE(stray, 3);
  char out_name[] = "/tmp/zelto-child-XXXXXX";
  const int out = ::mkstemp(out_name);
  ASSERT_GE(out, 0);
  ::close(out);
  auto c = Child::spawn("/bin/sh", {"-c", std::string("ls /proc/self/fd > ") + out_name});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->wait(), 0);
  std::ifstream in(out_name);
  std::string fds, fd;
  while (in >> fd) fds += fd + " ";
  // ls itself holds 3 for the listing; the shell's redirect holds 1.
  EXPECT_EQ(fds, "0 1 2 3 ");
  ::close(stray);
  std::remove(out_name);
}

TEST(Child, DroppedUnwaitedIsKilledAndReaped) {
  {
    // Far longer than a test should take, so a destructor that only waited would be noticed.
    auto c = Child::spawn("/bin/sleep", {"600"});
    ASSERT_TRUE(c);
    // The handle is moved first, so the cleanup at the end of the scope also covers a child that
    // has changed owner.
    Child moved = std::move(*c);
    EXPECT_GT(moved.pid(), 0);
  }
  EXPECT_TRUE(no_children_left());
}

}  // namespace
