/*
 * Checks the sampled and full digests, the refusal of anything but regular files, and the size
 * lookup by kind, on real entries in a temporary folder. Expected hashes are worked out by hashing
 * the same bytes in memory, so a change in window places, window order or length framing shows up
 * as a different hash.
 */
#include "zelto_dup/digest.hpp"
#include "zelto_dup/verify.hpp"

#include "dup_fixture.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <gtest/gtest.h>

namespace zelto_dup {
namespace {

using testing::make_dir;
using testing::random_bytes;
using testing::TempDir;
using testing::write_bytes;
using testing::write_file;
namespace blake3 = zelto_base::blake3;

// Spells out the length framing apart from the code under test: 1048577 becomes the bytes 01 00 10
// 00 00 00 00 00.
void append_le64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

TEST(Sample, WholeUpToOneMebibyteThenThreeWindows) {
  TempDir t;
  std::vector<std::uint8_t> buffer(digest::kBufferBytes);
  // 1048576 is the largest size still read whole. For size 0 the hash covers just the eight length
  // bytes.
  for (const std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{1048576}}) {
    auto data = random_bytes(size, 7);
    write_bytes(t / "f", data);
    auto d = digest::sample(t / "f", buffer);
    ASSERT_TRUE(d) << size;
    std::vector<std::uint8_t> fed = data;
    append_le64(fed, size);
    EXPECT_EQ(d->hash, blake3::hash(fed)) << size;
    EXPECT_EQ(d->size, size);
    EXPECT_EQ(d->read, size);
  }
  // Just above the threshold: windows at 0, 393216 and 786433.
  const std::size_t size = 1048577;
  auto data = random_bytes(size, 8);
  write_bytes(t / "g", data);
  auto d = digest::sample(t / "g", buffer);
  ASSERT_TRUE(d);
  std::vector<std::uint8_t> fed;
  // The last window starts at 1048577 - 262144 = 786433 and the middle one at half of that,
  // rounded down. They must be hashed in this order.
  for (std::size_t at : {std::size_t{0}, std::size_t{393216}, std::size_t{786433}}) {
    fed.insert(fed.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + digest::kWindow));
  }
  append_le64(fed, size);
  EXPECT_EQ(d->hash, blake3::hash(fed));
  EXPECT_EQ(d->size, size);
  // 3 * 262144: `read` counts the bytes taken from the file, while `size` is its whole length.
  EXPECT_EQ(d->read, 786432u);
}

TEST(Sample, BytesOutsideTheWindowsDoNotCount) {
  TempDir t;
  std::vector<std::uint8_t> buffer(digest::kBufferBytes);
  // In 3 MiB the windows start at 0, 1441792 and 2883584, so byte 1000000 is not read and byte
  // 1500000 is.
  const auto base = random_bytes(3 * 1048576, 9);
  auto outside = base;
  outside[1000000] ^= 1;  // between the first and the middle window
  auto inside = base;
  inside[1500000] ^= 1;  // in the middle window
  write_bytes(t / "base", base);
  write_bytes(t / "outside", outside);
  write_bytes(t / "inside", inside);
  // Equal samples of different files are expected here, which is why a sample can rule a match out
  // but not prove one.
  EXPECT_EQ(digest::sample(t / "base", buffer)->hash, digest::sample(t / "outside", buffer)->hash);
  EXPECT_NE(digest::sample(t / "base", buffer)->hash, digest::sample(t / "inside", buffer)->hash);
}

TEST(Full, PlainDigestAndProgressErrors) {
  TempDir t;
  std::vector<std::uint8_t> buffer(digest::kBufferBytes);
  const auto data = random_bytes(600000, 3);
  write_bytes(t / "f", data);
  std::vector<std::uint64_t> chunks;
  auto d = digest::full(t / "f", [&](std::uint64_t n) -> std::expected<void, Error> {
    chunks.push_back(n);
    return {};
  });
  ASSERT_TRUE(d);
  EXPECT_EQ(d->hash, blake3::hash(data));
  EXPECT_EQ(d->read, 600000u);
  // 600000 bytes in steps of 262144 leave 75712 for the last; the callback gets the size of each
  // chunk and not a running total.
  EXPECT_EQ(chunks, (std::vector<std::uint64_t>{262144, 262144, 75712}));

  int calls = 0;
  auto stopped = digest::full(t / "f", [&](std::uint64_t) -> std::expected<void, Error> {
    ++calls;
    return std::unexpected(Error::cancelled());
  });
  ASSERT_FALSE(stopped);
  // The callback's own error must come through, and the callback must not be called again after
  // failing.
  EXPECT_TRUE(stopped.error().is_cancel());
  EXPECT_EQ(calls, 1);

  write_file(t / "empty", 0);
  auto empty = digest::full(t / "empty", [&](std::uint64_t) -> std::expected<void, Error> {
    ADD_FAILURE() << "progress called for an empty file";
    return {};
  });
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->hash, blake3::hash(std::string_view()));

  // Large enough to be read on several threads: still the plain digest, every byte told.
  const auto large = random_bytes((9 << 20) + 321, 5);
  write_bytes(t / "large", large);
  // Just the sum is checked here, not the size or order of the chunks.
  std::uint64_t told = 0;
  auto threaded = digest::full(t / "large", [&](std::uint64_t n) -> std::expected<void, Error> {
    told += n;
    return {};
  });
  ASSERT_TRUE(threaded);
  EXPECT_EQ(threaded->hash, blake3::hash(large));
  EXPECT_EQ(told, large.size());
}

// Nothing but a regular file is read, and a FIFO never blocks the caller.
TEST(OpenLocal, RefusesEverythingButRegularFiles) {
  TempDir t;
  write_file(t / "file", 10);
  make_dir(t / "dir");
  ASSERT_EQ(::symlink((t / "file").c_str(), (t / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "fifo").c_str(), 0644), 0);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock = t / "sock";
  // Strictly less leaves room for the closing zero, which the zeroed address supplies. The bind
  // below then creates the socket's entry in the folder.
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::copy(sock.begin(), sock.end(), addr.sun_path);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  std::vector<std::uint8_t> buffer(digest::kBufferBytes);
  // The link and the socket already fail in open with ELOOP and ENXIO; the folder, the FIFO and
  // the device do open and are refused by the S_ISREG test. Both ways must end in the same error.
  for (const char* name : {"dir", "link", "fifo", "sock", "/dev/null"}) {
    const std::string path = name[0] == '/' ? std::string(name) : t / name;
    auto d = digest::sample(path, buffer);
    ASSERT_FALSE(d) << name;
    EXPECT_EQ(d.error().kind, ErrorKind::invalid_input) << name;
    EXPECT_EQ(d.error().text, kNotRegular) << name;
    auto f = digest::full(path, {});
    ASSERT_FALSE(f) << name;
    EXPECT_EQ(f.error().text, kNotRegular) << name;
  }
  ::close(s);
  // A missing file must stay a system error with its errno, apart from entries of the wrong kind.
  auto missing = digest::sample(t / "missing", buffer);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::system);
  EXPECT_EQ(missing.error().code, ENOENT);
  auto opened = digest::open_local(t / "file");
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->size, 10u);
  struct stat st {};
  ASSERT_EQ(::stat((t / "file").c_str(), &st), 0);
  EXPECT_EQ(opened->ino, st.st_ino);
}

TEST(SizeOf, KindsMustMatch) {
  TempDir t;
  make_dir(t / "d");
  make_dir(t / "d/empty");
  make_dir(t / "d/sub");
  write_file(t / "d/sub/a", 7);
  write_file(t / "d/b", 5);
  ASSERT_EQ(::symlink((t / "d/b").c_str(), (t / "d/link").c_str()), 0);
  ASSERT_EQ(::mkfifo((t / "d/fifo").c_str(), 0644), 0);
  make_dir(t / "hollow");
  make_dir(t / "hollow/x");
  ASSERT_EQ(::symlink("/usr", (t / "hollow/usr").c_str()), 0);
  struct Case {
    bool is_file;
    std::string path;
    std::optional<std::uint64_t> want;
  };
  // d holds 7 + 5 bytes, and its link and FIFO add nothing. hollow gives 0 and not nullopt, and
  // its link to /usr must not be followed.
  for (const auto& c : std::vector<Case>{{false, t / "d", 12},
                                         {false, t / "hollow", 0},
                                         {false, t / "d/b", std::nullopt},
                                         {false, t / "d/link", std::nullopt},
                                         {true, t / "d/b", 5},
                                         {true, t / "d", std::nullopt},
                                         {true, t / "d/link", std::nullopt},
                                         {true, t / "d/fifo", std::nullopt},
                                         {true, t / "none", std::nullopt}}) {
    EXPECT_EQ(verify::size_of(c.is_file, c.path), c.want) << c.path << " " << c.is_file;
  }
}

}  // namespace
}  // namespace zelto_dup
