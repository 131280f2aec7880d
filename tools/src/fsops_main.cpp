// zelto-fsops: the file-operation engine from a shell, for developers and tests; never
// installed. Links only the engine.
//
//   zelto-fsops digest FILE...          BLAKE3 lines as b3sum prints them
//   zelto-fsops digest-threads N FILE...  the same on at most N threads
//   zelto-fsops move SRC DST            the engine's move (across volumes: copy, verify, remove)
//   zelto-fsops copy-verified SRC DST   copy and compare, removing nothing
//   zelto-fsops check < OPS.json        the pre-flight issues of a JSON array of operations
//   zelto-fsops journal-lines FILE      the valid journal lines, re-encoded
//
// Exit 0 on success, 1 when the engine fails (its text on stderr), 2 on bad usage.
#include <zelto_base/blake3.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/record.hpp>
#include <zelto_base/unique_fd.hpp>
#include <zelto_fsops/check/check.hpp>
#include <zelto_fsops/journal.hpp>
#include <zelto_fsops/ops.hpp>

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace ops = zelto_fsops::ops;

int usage() {
  std::fputs(
      "usage: zelto-fsops digest FILE...\n"
      "       zelto-fsops digest-threads N FILE...\n"
      "       zelto-fsops move SRC DST\n"
      "       zelto-fsops copy-verified SRC DST\n"
      "       zelto-fsops check < OPERATIONS.json\n"
      "       zelto-fsops journal-lines FILE\n",
      stderr);
  return 2;
}

// b3sum's form: a name holding "\" or a newline is escaped, and the line starts with "\".
std::string b3sum_line(const std::string& hex, std::string_view raw_name) {
  const std::string name = zelto_base::path_text::lossy(raw_name);
  std::string escaped;
  bool escape = false;
  for (const char c : name) {
    if (c == '\\') {
      escaped += "\\\\";
      escape = true;
    } else if (c == '\n') {
      escaped += "\\n";
      escape = true;
    } else {
      escaped.push_back(c);
    }
  }
  return (escape ? "\\" : "") + hex + "  " + escaped + "\n";
}

int digest(const std::vector<std::string>& names) {
  int rc = 0;
  for (const auto& name : names) {
    auto d = ops::file_digest(name);
    if (!d) {
      std::cerr << "zelto-fsops: " << zelto_base::path_text::lossy(name) << ": "
                << d.error().message << "\n";
      rc = 1;
      continue;
    }
    std::cout << b3sum_line(zelto_base::blake3::hex(*d), name);
  }
  return rc;
}

// The digest path itself with a chosen number of threads, for the benchmark's one-thread run.
int digest_threads(unsigned threads, const std::vector<std::string>& names) {
  int rc = 0;
  for (const auto& name : names) {
    zelto_base::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    auto d = fd ? zelto_base::blake3::file_digest(fd.get(), {}, threads)
                : std::unexpected(std::error_code(errno, std::generic_category()));
    if (!d) {
      std::cerr << "zelto-fsops: " << zelto_base::path_text::lossy(name) << ": "
                << d.error().message() << "\n";
      rc = 1;
      continue;
    }
    std::cout << b3sum_line(zelto_base::blake3::hex(d->digest), name);
  }
  return rc;
}

int outcome(const ops::VerifyOutcome& v) {
  if (v.ok()) return 0;
  std::cerr << ops::verify_error(v).message << "\n";
  return 1;
}

int check() {
  const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
  auto list = zelto_base::record::decode<std::vector<zelto_fsops::Op>>(text);
  if (!list) {
    std::cerr << "zelto-fsops: " << list.error() << "\n";
    return 2;
  }
  zelto_base::record::Json out = zelto_fsops::check::check_ops(*list);
  std::cout << zelto_base::record::compact(out) << "\n";
  return 0;
}

int journal_lines(const std::string& file) {
  auto lines = zelto_fsops::journal::Journal(file).lines();
  if (!lines) {
    std::cerr << "zelto-fsops: " << lines.error().message << "\n";
    return 1;
  }
  for (const auto& line : *lines) {
    auto text = zelto_fsops::journal::encode(line);
    if (text) std::cout << *text << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  const std::string& cmd = args[0];
  if (cmd == "digest" && args.size() >= 2) return digest({args.begin() + 1, args.end()});
  if (cmd == "digest-threads" && args.size() >= 3) {
    const unsigned long n = std::strtoul(args[1].c_str(), nullptr, 10);
    if (n == 0 || n > 1024) return usage();
    return digest_threads(static_cast<unsigned>(n), {args.begin() + 2, args.end()});
  }
  if (cmd == "move" && args.size() == 3) return outcome(ops::move_path(args[1], args[2]));
  if (cmd == "copy-verified" && args.size() == 3) {
    return outcome(ops::copy_verified(args[1], args[2]));
  }
  if (cmd == "check" && args.size() == 1) return check();
  if (cmd == "journal-lines" && args.size() == 2) return journal_lines(args[1]);
  return usage();
}
