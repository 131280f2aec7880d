/*
 * Keeps the journal as one compact JSON object per line in a file that is only ever appended to.
 * Writing goes from a JournalLine through encode to Journal::append, which returns success only
 * after the line is written and synced. Reading goes the other way: chunks hands out raw pieces,
 * lines joins them into whole lines, and decode_line turns each into a value or drops it. The
 * later line for the same plan and seq replaces the earlier one in meaning, so the order of lines
 * in the file matters to undoable_of.
 */
#include "zelto_fsops/journal.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/json.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/unique_fd.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <functional>
#include <map>

namespace zelto_fsops::journal {

namespace record = zelto_base::record;
using record::Json;
using zelto_base::UniqueFd;

std::string_view phase_name(Phase p) {
  return record::enum_name(p, kPhases);
}

// Reading and writing both go through kPhases, so a phase added to that table gains its name in
// both directions at once.
record::Result read_record(const zelto_base::json::Node& n, Phase& out) {
  return record::read_enum(n, out, kPhases, "Phase");
}

void to_json(Json& j, const Phase& p) {
  j = std::string(phase_name(p));
}

JournalLine JournalLine::make(std::string plan_id, std::uint64_t seq, Op op, Phase phase,
                              std::optional<Path> hold) {
  JournalLine line;
  line.plan_id = std::move(plan_id);
  line.seq = seq;
  line.op = std::move(op);
  line.phase = phase;
  line.hold = std::move(hold);
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // The field is unsigned, so a clock set before the epoch is stored as 0 instead of wrapping to a
  // huge number.
  line.at = since.count() < 0
                ? 0
                : static_cast<std::uint64_t>(
                      std::chrono::duration_cast<std::chrono::seconds>(since).count());
  return line;
}

record::Result read_record(const zelto_base::json::Node& n, JournalLine& out) {
  std::optional<PathText> hold;
  std::vector<PathText> made;
  // Paths are read as PathText first and turned into Path only after the whole record was
  // accepted. A member added here must be optional or defaulted if journals already on disk are to
  // stay readable, because a line that fails to read is dropped.
  auto r = record::Fields("JournalLine")
               .req("plan_id", out.plan_id)
               .req("seq", out.seq)
               .req("op", out.op)
               .req("phase", out.phase)
               .opt("hold", hold)
               .def("made", made, std::vector<PathText>{})
               .def("shortcuts", out.shortcuts, std::vector<shortcut::Retarget>{})
               .req("at", out.at)
               .read(n);
  if (!r) return r;
  // Cleared first so that a reused out does not keep a hold from an earlier read.
  out.hold.reset();
  if (hold) out.hold = Path(std::move(hold->bytes));
  out.made.clear();
  for (auto& m : made) out.made.emplace_back(std::move(m.bytes));
  return {};
}

std::expected<Json, std::string> write_json(const JournalLine& line) {
  auto op = write_json(line.op);
  if (!op) return std::unexpected(op.error());
  Json j = Json::object();
  j["plan_id"] = line.plan_id;
  j["seq"] = line.seq;
  j["op"] = std::move(*op);
  j["phase"] = line.phase;
  // hold, made and shortcuts are left out when empty; the reader's opt and def entries turn their
  // absence back into empty values.
  if (line.hold) {
    auto hold = path_json(*line.hold);
    if (!hold) return std::unexpected(hold.error());
    j["hold"] = std::move(*hold);
  }
  if (!line.made.empty()) {
    Json made = Json::array();
    for (const auto& m : line.made) {
      auto text = path_json(m);
      if (!text) return std::unexpected(text.error());
      made.push_back(std::move(*text));
    }
    j["made"] = std::move(made);
  }
  if (!line.shortcuts.empty()) {
    Json list = Json::array();
    for (const auto& s : line.shortcuts) {
      auto one = shortcut::write_json(s);
      if (!one) return std::unexpected(one.error());
      list.push_back(std::move(*one));
    }
    j["shortcuts"] = std::move(list);
  }
  j["at"] = line.at;
  return j;
}

std::expected<std::string, std::string> encode(const JournalLine& line) {
  // plan_id and new_name come from JSON or from the program, so they are UTF-8; a text
  // that is not would be written with replacements rather than torn.
  auto j = write_json(line);
  if (!j) return std::unexpected(j.error());
  return record::compact(*j);
}

namespace {

// A line that does not decode is dropped without an error, so one damaged line does not cost the
// caller the rest.
void take_line(std::string_view line, std::vector<JournalLine>& out) {
  if (auto value = decode_line(line)) out.push_back(std::move(*value));
}

// Reads errno, so it has to be called before anything else can overwrite it.
Error last_error() {
  return Error::system(errno);
}

std::expected<void, Error> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take fewer bytes than asked, so the loop drops what was taken and goes on with the
    // rest.
    const std::size_t len = std::min<std::size_t>(bytes.size(), INT_MAX);
    const ssize_t n = ::write(fd, bytes.data(), len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    // Without this a write that makes no progress would loop forever.
    if (n == 0) return std::unexpected(Error::other("failed to write whole buffer"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, Error> sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return std::unexpected(last_error());
  }
  return {};
}

// Opens the journal for appending; a new file is created 0600 and its folder synced, so
// the entry survives a crash together with the line.
std::expected<UniqueFd, Error> open_for_append(const Path& file) {
  // Reading is needed as well as writing because append looks at the last byte. O_APPEND places
  // each write at the current end of the file, and O_NOFOLLOW refuses a symlink as the last
  // component.
  constexpr int kFlags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
  for (;;) {
    UniqueFd fd(::open(file.c_str(), kFlags));
    if (fd) return fd;
    if (errno == EINTR) continue;
    if (errno != ENOENT) return std::unexpected(last_error());
    // O_EXCL makes exactly one opener the creator. A loser gets EEXIST and loops back to open the
    // existing file.
    UniqueFd made(::open(file.c_str(), kFlags | O_CREAT | O_EXCL, 0600));
    if (!made) {
      if (errno == EEXIST || errno == EINTR) continue;  // another writer was first
      return std::unexpected(last_error());
    }
    const Path folder = file.has_parent_path() ? file.parent_path() : Path(".");
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return std::unexpected(last_error());
    if (auto s = sync(dir.get()); !s) return std::unexpected(s.error());
    return made;
  }
}

}  // namespace

// Gives nullopt for bad UTF-8, bad JSON or a record that does not fit. scan_lines falls back to
// this function for lines its fast reader declines, so tightening the rules here means tightening
// FastReader too, or the two will disagree.
std::optional<JournalLine> decode_line(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  // A line that is not UTF-8 is skipped alone; the lines after it still count.
  if (!zelto_base::path_text::is_utf8(line)) return std::nullopt;
  auto doc = zelto_base::json::parse(line);
  if (!doc) return std::nullopt;
  JournalLine value;
  if (!record::read_value(*doc, value)) return std::nullopt;
  return value;
}

std::vector<JournalLine> parse_lines(std::string_view text) {
  std::vector<JournalLine> out;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    // Without a newline nl is npos and substr takes all that is left, so an unterminated last line
    // is still tried. For "a\nb\n" the pieces are "a" and "b", with no empty piece after the final
    // newline.
    take_line(text.substr(0, nl), out);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::expected<Journal, Error> Journal::in_folder(const Path& folder) {
  if (auto r = zelto_base::atomic_file::make_dirs(folder, 0700); !r) {
    return std::unexpected(Error::system(r.error().value()));
  }
  return Journal(folder / std::string(kFileName));
}

std::expected<void, Error> Journal::append(const JournalLine& line) const {
  // Encoding comes before opening, so a line that cannot be written as JSON leaves the file
  // untouched and uncreated.
  auto text = encode(line);
  if (!text) return std::unexpected(Error::other(text.error()));
  // c_str() would end at the NUL and open a different, shorter path.
  if (file_.native().find('\0') != std::string::npos) {
    return std::unexpected(Error::other(kNulInPath));
  }
  auto fd = open_for_append(file_);
  if (!fd) return std::unexpected(fd.error());
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) return std::unexpected(last_error());
  if (!S_ISREG(st.st_mode)) return std::unexpected(Error::system(EINVAL));
  std::string buffer;
  if (st.st_size > 0) {
    char last = '\n';
    // The last byte of a 10-byte file is at offset 9. If it is not a newline, the new line would
    // otherwise be glued to the torn one and both would be lost to the reader.
    if (::pread(fd->get(), &last, 1, st.st_size - 1) != 1) return std::unexpected(last_error());
    if (last != '\n') buffer.push_back('\n');  // a crash tore the last line
  }
  buffer += *text;
  buffer.push_back('\n');
  if (auto w = write_all(fd->get(), buffer); !w) return w;
  if (auto s = sync(fd->get()); !s) return s;
  // release gives up ownership first, so the destructor does not close the descriptor a second
  // time, while an error from close still reaches the caller.
  if (::close(fd->release()) != 0) return std::unexpected(last_error());
  return {};
}

namespace {

// The journal file open for reading; none when it does not exist.
std::expected<std::optional<UniqueFd>, Error> open_for_read(const Path& file) {
  if (file.native().find('\0') != std::string::npos) {
    return std::unexpected(Error::other(kNulInPath));
  }
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the type check
  // below then rejects it.
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(last_error());
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(last_error());
  if (!S_ISREG(st.st_mode)) return std::unexpected(Error::system(EINVAL));
  return fd;
}

}  // namespace

// Pieces are at most 65536 bytes and may end anywhere, even inside a character. Each view points
// into a buffer that the next read overwrites, so the callback must copy what it wants to keep.
std::expected<void, Error> Journal::chunks(
    const std::function<void(std::string_view)>& piece) const {
  auto fd = open_for_read(file_);
  if (!fd) return std::unexpected(fd.error());
  // A journal that does not exist yet counts as empty, not as an error.
  if (!*fd) return {};
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read((*fd)->get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};  // what was read so far stands, as with a torn end
    }
    if (n == 0) return {};
    piece(std::string_view(buf, static_cast<std::size_t>(n)));
  }
}

std::expected<std::vector<JournalLine>, Error> Journal::lines() const {
  std::vector<JournalLine> out;
  // Streamed: only the unfinished line is kept between reads.
  std::string pending;
  auto read = chunks([&](std::string_view chunk) {
    // With "{a" pending and a chunk "b}\n{c", the line "{ab}" is taken and "{c" waits for the next
    // chunk.
    for (std::size_t nl; (nl = chunk.find('\n')) != std::string_view::npos;) {
      pending.append(chunk.substr(0, nl));
      take_line(pending, out);
      pending.clear();
      chunk.remove_prefix(nl + 1);
    }
    pending.append(chunk);
  });
  if (!read) return std::unexpected(read.error());
  if (!pending.empty()) take_line(pending, out);
  return out;
}

std::vector<JournalLine> undoable_of(const std::vector<JournalLine>& lines,
                                     std::string_view plan_id) {
  // A later line for the same seq replaces the earlier one, and the map returns operations in
  // ascending seq whatever their order in the file. The pointers refer into lines, which outlives
  // them here.
  std::map<std::uint64_t, const JournalLine*> last;
  for (const auto& line : lines) {
    if (line.plan_id == plan_id) last[line.seq] = &line;
  }
  std::vector<JournalLine> out;
  for (const auto& [seq, line] : last) {
    // If seq 3 has a Done line followed by one in another phase, the last one counts and seq 3 is
    // left out.
    if (line->phase == Phase::Done) out.push_back(*line);
  }
  return out;
}

std::expected<std::vector<JournalLine>, Error> Journal::undoable(std::string_view plan_id) const {
  auto all = lines();
  if (!all) return std::unexpected(all.error());
  return undoable_of(*all, plan_id);
}

}  // namespace zelto_fsops::journal
