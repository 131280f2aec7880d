/*
 * Checks BLAKE3 at three levels: the hasher against published vectors, the many-input cores
 * against the portable one, and the file digests against b3sum and the in-memory hash. Inputs come
 * from pattern() or a generator with a fixed seed, so a failure repeats with the same data.
 * Backends that the processor lacks are skipped at run time. The file tests share a fixture that
 * owns a scratch folder and writes their inputs there.
 */
#include "zelto_base/blake3.hpp"
#include "zelto_base/blake3_files.hpp"

#include "internal.hpp"
#include "zelto_base/file_read.hpp"
#include "zelto_base/json.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zelto_testsupport/command.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace zelto_base::blake3::detail {
// Defined in blake3_wide16.cpp and declared here because only the tests use it.
void hash_many_wide16_generic(const ManyArgs& a);
}

namespace fs = std::filesystem;
using namespace zelto_base::blake3;

namespace {

constexpr Backend kBackends[] = {Backend::portable, Backend::sse41, Backend::avx2, Backend::avx512};

// The published test input: byte i is i mod 251.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // 251 is prime, so the pattern never lines up with the power-of-two block and chunk sizes, and
  // swapped blocks change the digest.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 251);
  return v;
}

// Takes the hasher by value, so the caller's own can still be finalized afterwards.
std::string xof_hex(Hasher h, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  h.finalize(out);
  return hex(out);
}

struct Vector {
  std::size_t len;
  std::string hash;  // 131 bytes of extended output
};

// Gives an empty list when the file cannot be read or parsed. The test asserts that the list is
// not empty, so a missing fixture fails instead of passing with nothing checked.
std::vector<Vector> published_vectors() {
  const char* src = std::getenv("ZELTO_SOURCE_DIR");
  const fs::path file = fs::path(src ? src : ".") / "base/tests/fixtures/blake3_vectors.json";
  auto text = zelto_base::file_read::whole(file, 1 << 20);
  if (!text) return {};
  auto doc = zelto_base::json::parse(*text);
  if (!doc) return {};
  std::vector<Vector> out;
  for (const auto& c : doc->find("cases")->items) {
    out.push_back({c.find("input_len")->unsigned_integer, c.find("hash")->text});
  }
  return out;
}

class Blake3Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zelto-blake3-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  fs::path dir_;
};

}  // namespace

TEST(Blake3, PublishedVectorsOnEveryBackendAndSplit) {
  const auto vectors = published_vectors();
  ASSERT_FALSE(vectors.empty());
  for (const Backend b : kBackends) {
    if (!supported(b)) continue;
    for (const auto& v : vectors) {
      SCOPED_TRACE(std::string(backend_name(b)) + " length " + std::to_string(v.len));
      const auto input = pattern(v.len);
      Hasher whole(b);
      whole.update(input);
      EXPECT_EQ(xof_hex(whole, 131), v.hash);
      // The default digest is the first 32 bytes of the extended output, which is 64 hex digits.
      EXPECT_EQ(hex(whole.finalize()), v.hash.substr(0, 64));
      // Pieces that end inside blocks, on block and chunk edges and across subtrees.
      for (const std::size_t piece : {1, 63, 64, 1000, 1024, 4096, 5000}) {
        Hasher split(b);
        for (std::size_t at = 0; at < input.size(); at += piece) {
          // The last piece is cut to what remains: 1025 bytes in pieces of 1000 give 1000 and then
          // 25.
          split.update(std::span(input).subspan(at, std::min(piece, input.size() - at)));
        }
        EXPECT_EQ(xof_hex(split, 131), v.hash) << "pieces of " << piece;
      }
    }
  }
}

// Every backend's many-input core against the portable one, with lane counts that leave
// remainders and a counter that carries into its high word halfway through.
TEST(Blake3, VectorCoresMatchPortable) {
  using namespace zelto_base::blake3::detail;
  struct Core {
    const char* name;
    HashMany many;
    bool runs;
  };
  const Core cores[] = {
      {"sse41", hash_many_sse41, supported(Backend::sse41)},
      {"avx2", hash_many_avx2, supported(Backend::avx2)},
      {"avx512", hash_many_avx512, supported(Backend::avx512)},
      {"wide16 generic", hash_many_wide16_generic, true},
  };
  std::mt19937 rng(7);
  // One chunk for each input of the largest count below. A larger count needs more data here, or
  // the input pointers run past the end.
  std::vector<std::uint8_t> data(40 * kChunkLen);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(rng());
  std::uint32_t key[8];
  for (auto& w : key) w = static_cast<std::uint32_t>(rng());
  for (const auto& core : cores) {
    if (!core.runs) continue;
    for (const std::size_t count : {1, 3, 4, 5, 8, 13, 16, 17, 31, 40}) {
      // One block is the size of a parent node's input, and 16 blocks make a whole chunk.
      for (const std::size_t blocks : {1, 16}) {
        for (const bool step : {true, false}) {
          SCOPED_TRACE(std::string(core.name) + " count " + std::to_string(count) + " blocks " +
                       std::to_string(blocks) + (step ? " stepping" : " fixed"));
          std::vector<const std::uint8_t*> inputs;
          for (std::size_t i = 0; i < count; ++i) inputs.push_back(data.data() + i * kChunkLen);
          std::vector<std::uint8_t> want(count * kOutLen);
          std::vector<std::uint8_t> got(count * kOutLen);
          // For count 40 the start is 0xFFFFFFEB: when stepping, input 20 gets 0xFFFFFFFF and
          // input 21 is the first to need the high word. A count of 1 stays just below the carry.
          const std::uint64_t counter = 0xFFFFFFFFull - count / 2;
          ManyArgs args{inputs.data(), count,   blocks,      key,       counter,
                        step,          kParent, kChunkStart, kChunkEnd, want.data()};
          hash_many_portable(args);
          // Both cores run on the same arguments, with only the output buffer changed, so a
          // difference can only come from the core.
          args.out = got.data();
          core.many(args);
          EXPECT_EQ(hex(got), hex(want));
        }
      }
    }
  }
}

TEST_F(Blake3Files, AgreesWithB3sum) {
  if (std::system("b3sum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "b3sum missing";
  std::vector<std::size_t> lengths{0,    1,    2,    3,    4,    5,     6,     7,     8,
                                   63,   64,   65,   127,  128,  129,   1023,  1024,  1025,
                                   2048, 2049, 3072, 3073, 4096, 4097,  5120,  5121,  6144,
                                   6145, 7168, 7169, 8192, 8193, 16384, 31744, 102400};
  std::mt19937 rng(11);
  // Adds six lengths below 3 MiB, the same ones on every run because the seed is fixed.
  for (int i = 0; i < 6; ++i) lengths.push_back(rng() % (3 << 20));
  for (const std::size_t len : lengths) {
    SCOPED_TRACE("length " + std::to_string(len));
    const fs::path p = write("in", pattern(len));
    const std::string theirs =
        zelto_testsupport::run_command("b3sum --length 131 --no-names " + p.string());
    Hasher h;
    h.update(pattern(len));
    // b3sum ends its line with a newline, so one is added to our side.
    EXPECT_EQ(xof_hex(h, 131) + "\n", theirs);
    const auto ours = file_digest(p);
    ASSERT_TRUE(ours);
    EXPECT_EQ(hex(*ours), theirs.substr(0, 64));
  }
}

TEST_F(Blake3Files, FileDigestRefusesWhatIsNotAFile) {
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = file_digest(fifo);  // returns at once: no writer is waited for
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::invalid_argument);
  r = file_digest(dir_);
  ASSERT_FALSE(r);
  // A folder has its own error code, apart from the invalid_argument given for the FIFO.
  EXPECT_EQ(r.error(), std::errc::is_a_directory);
  r = file_digest(dir_ / "missing");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), std::errc::no_such_file_or_directory);
}

// Files split into parts on several threads give the digest of one pass: lengths on and
// around the part edges, a tail of one byte, of a whole part, and odd part counts.
TEST_F(Blake3Files, ThreadedDigestsEqualOnePass) {
  // The lengths below are multiples of this size, give or take a few bytes. It has to follow the
  // hasher's part size for them to fall on real part edges.
  constexpr std::size_t part = 256 * 1024;
  std::vector<std::size_t> lengths{2 * part + 1, 3 * part,      3 * part + 1, 4 * part - 1,
                                   4 * part,     7 * part + 99, 16 * part,    (5 << 20) + 17};
  for (const std::size_t len : lengths) {
    SCOPED_TRACE("length " + std::to_string(len));
    const auto bytes = pattern(len);
    const fs::path p = write("in", bytes);
    const std::string want = hex(hash(bytes));
    zelto_base::UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      FileHasher hasher(threads);
      std::uint64_t told = 0;
      auto d = hasher.digest(fd.get(), [&](std::uint64_t n) {
        // The callback gets the bytes done since its last call, not a running total, so the sum
        // must come to exactly the file's length. The plain integer relies on calls that do not
        // overlap.
        told += n;
        return true;
      });
      ASSERT_TRUE(d) << threads;
      EXPECT_EQ(hex(d->digest), want) << threads << " threads";
      EXPECT_EQ(d->bytes, len);
      EXPECT_EQ(told, len);
    }
    // The same descriptor has now been digested four times without a rewind, and the result must
    // still cover the whole file.
    auto d = file_digest(fd.get());
    ASSERT_TRUE(d);
    EXPECT_EQ(hex(d->digest), want);
  }
}

// Many files at once: results in order, each file's own error, and the descriptor's
// position does not matter.
TEST_F(Blake3Files, ManyFilesInOrderWithTheirErrors) {
  std::vector<fs::path> paths;
  std::vector<std::string> want;
  for (std::size_t i = 0; i < 40; ++i) {
    // Every fifth file is over 3 MiB and the rest are at most 39,000 bytes, so small files finish
    // while large ones are still being read.
    const std::size_t len = (i % 5 == 0) ? (3 << 20) + i : i * 1000;
    auto bytes = pattern(len);
    if (!bytes.empty()) bytes[0] = static_cast<std::uint8_t>(i);
    paths.push_back(write("f" + std::to_string(i), bytes));
    want.push_back(hex(hash(bytes)));
  }
  // The two failures arise in different places. The missing path fails in the opening callback
  // below, while a folder opens read-only without error and is refused only when it is digested.
  paths[7] = dir_ / "missing";
  paths[9] = dir_;
  FileHasher hasher(4);
  std::vector<std::string> got;
  auto ran = hasher.digest_all(
      paths.size(),
      [&](std::size_t i) -> std::expected<zelto_base::UniqueFd, std::error_code> {
        zelto_base::UniqueFd fd(::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) return std::unexpected(std::error_code(errno, std::generic_category()));
        ::lseek(fd.get(), 5, SEEK_SET);
        return fd;
      },
      [&](std::size_t i, std::expected<FileHash, std::error_code> r) {
        // One result is stored per call, so the size of got is the index that must come next.
        EXPECT_EQ(i, got.size());
        got.push_back(r ? hex(r->digest) : r.error().message());
      });
  ASSERT_TRUE(ran);
  // Replaces the digests computed for the files first written under these two indexes.
  want[7] = std::make_error_code(std::errc::no_such_file_or_directory).message();
  want[9] = std::make_error_code(std::errc::is_a_directory).message();
  EXPECT_EQ(got, want);
}

// A stop from the progress callback ends the digest soon, with every thread's part.
TEST_F(Blake3Files, StopFromProgress) {
  // Far larger than the 1 MiB at which the callback stops, so a digest that ignored the stop would
  // show in the total.
  const fs::path p = write("big", pattern(64 << 20));
  zelto_base::UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  for (const unsigned threads : {1u, 6u}) {
    FileHasher hasher(threads);
    std::uint64_t told = 0;
    auto d = hasher.digest(fd.get(), [&](std::uint64_t n) {
      told += n;
      return told < (1 << 20);
    });
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), std::errc::operation_canceled);
    // Leaves up to 1 MiB of slack for progress reported past the stopping point.
    EXPECT_LT(told, 2u << 20) << threads;
    // The hasher is still good for the next file.
    auto again = hasher.digest(fd.get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, 64u << 20);
  }
}
