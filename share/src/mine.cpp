/*
 * Keeps the user's own posts, with the tokens needed to delete them, as a JSON list in the data
 * directory. remember() and forget() take a lock beside the file, read the list, change it and
 * write it back whole; load() and save() do no locking. The token is written to the file by
 * encode() but taken out by to_json(), so the two must not be swapped.
 */
#include "zelto_share/mine.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_lock.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/text.hpp>

#include <algorithm>
#include <chrono>

namespace zelto_share::mine {

namespace record = zelto_base::record;
namespace atomic_file = zelto_base::atomic_file;
namespace file_read = zelto_base::file_read;
using record::Json;
using zelto_base::json::Node;

namespace {

// Far beyond any real list of own posts.
constexpr std::size_t kCap = 32u << 20;

std::filesystem::path file_of(const std::filesystem::path& data_dir) {
  return data_dir / kFileName;
}

std::int64_t now_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return s < 0 ? 0 : s;
}

// What the file holds, and whether it held something that is no list of posts.
struct Read {
  std::vector<MyPost> posts;
  bool undecodable = false;
};

// Sorts a read into three outcomes: a list, which is empty if the file is missing; a file present
// but too large or not decodable, flagged undecodable; and a real I/O error, returned so that
// remember() stops before it writes.
std::expected<Read, std::error_code> read_file(const std::filesystem::path& data_dir) {
  auto bytes = file_read::whole(file_of(data_dir), kCap, file_read::Links::refuse);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return Read{};
    // Too large is still a regular file of ours: it goes aside like one that does not decode.
    if (bytes.error() == std::errc::file_too_large) return Read{{}, true};
    return std::unexpected(bytes.error());
  }
  auto posts = record::decode<std::vector<MyPost>>(*bytes);
  if (!posts) return Read{{}, true};
  return Read{std::move(*posts), false};
}

// The file's form; the interface's leaves out the token.
const record::Description<MyPost>& my_post() {
  // One description serves reading and writing, so the two forms stay in step. It is built once,
  // on first use.
  static const record::Description<MyPost> d{
      "MyPost",
      {record::req("id", &MyPost::id), record::req("kind", &MyPost::kind),
       record::req("title", &MyPost::title), record::req("delete_token", &MyPost::delete_token),
       record::req("created_at", &MyPost::created_at), record::req("url", &MyPost::url)}};
  return d;
}

}  // namespace

// Joins what the user typed with what the board answered. The time comes from this machine's
// clock, and the title is only trimmed at its ends.
MyPost MyPost::from_created(const api::NewPost& post, const api::Created& created) {
  return MyPost{created.id,
                post.kind,
                std::string(zelto_base::text::trim_white_space(post.title)),
                created.delete_token,
                now_seconds(),
                created.url};
}

// Read errors and undecodable files both come back as an empty list. That suits display, but
// saving such a result would replace the file, which is why remember() calls read_file() instead.
std::vector<MyPost> load(const std::filesystem::path& data_dir) {
  auto r = read_file(data_dir);
  if (!r) return {};
  return std::move(r->posts);
}

std::string encode(const std::vector<MyPost>& posts) {
  // Starting from an array makes an empty list come out as [] and not as null.
  Json list = Json::array();
  for (const auto& p : posts) {
    Json j;
    // Writes through the description, not to_json(), which would drop the delete token from the
    // file.
    my_post().write(j, p);
    list.push_back(std::move(j));
  }
  return record::pretty(list);
}

std::expected<void, std::error_code> save(const std::filesystem::path& data_dir,
                                          const std::vector<MyPost>& posts) {
  if (auto r = atomic_file::make_dirs(data_dir); !r) return r;
  return atomic_file::write(file_of(data_dir), encode(posts));
}

std::expected<void, std::error_code> remember(const std::filesystem::path& data_dir,
                                              const MyPost& post) {
  // Held until the function returns, so two processes adding a post at once cannot lose one of
  // them.
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(file_of(data_dir)));
  if (!across) return std::unexpected(across.error());
  auto r = read_file(data_dir);
  if (!r) return std::unexpected(r.error());
  // The unreadable file may hold the only copies of delete tokens.
  if (r->undecodable) {
    // Must come before save(), which writes to this same path. If the move fails, nothing is
    // written.
    if (auto moved = atomic_file::move_aside(file_of(data_dir)); !moved) return moved;
  }
  // The new post goes first and an older entry with the same id is dropped, so remembering a post
  // twice leaves one entry, at the front.
  std::vector<MyPost> posts{post};
  for (auto& p : r->posts) {
    if (p.id != post.id) posts.push_back(std::move(p));
  }
  return save(data_dir, posts);
}

// True means an entry was removed and saved; false means there was none.
std::expected<bool, std::error_code> forget(const std::filesystem::path& data_dir,
                                            std::string_view id) {
  const auto has = [id](const std::vector<MyPost>& posts) {
    return std::any_of(posts.begin(), posts.end(), [id](const MyPost& p) { return p.id == id; });
  };
  // Nothing to forget: nothing is written, not even the lock file.
  if (!has(load(data_dir))) return false;
  auto across = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(file_of(data_dir)));
  if (!across) return std::unexpected(across.error());
  // Read again under the lock, since the list may have changed after the first look. If this read
  // fails, the empty list has nothing to erase, sizes match, and the function returns before
  // save() could write an empty file.
  auto posts = load(data_dir);
  const auto before = posts.size();
  std::erase_if(posts, [id](const MyPost& p) { return p.id == id; });
  if (posts.size() == before) return false;
  if (auto r = save(data_dir, posts); !r) return std::unexpected(r.error());
  return true;
}

record::Result read_record(const Node& n, MyPost& out) {
  return my_post().read(n, out);
}

// Writes the full record and then erases the token, so a field added to my_post() shows up here
// too.
void to_json(Json& j, const MyPost& p) {
  my_post().write(j, p);
  j.erase("delete_token");
}

}  // namespace zelto_share::mine
