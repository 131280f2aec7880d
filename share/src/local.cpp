/*
 * Runs a board of posts out of a single file, with no server. An operation checks its input where
 * there are rules for it, takes the in-process lock and then the file lock, loads the whole store,
 * works on that copy and writes all of it back if something changed. No loaded store is kept
 * between calls, so an error before save() leaves the board's file untouched, and the next call
 * sees what other processes wrote. load() and save() take no lock themselves: callers hold both
 * locks from the load to the save, or a concurrent change would be lost.
 */
#include "zelto_share/local.hpp"

#include "zelto_share/validate.hpp"

#include <zelto_base/atomic_file.hpp>
#include <zelto_base/file_lock.hpp>
#include <zelto_base/file_read.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_base/text.hpp>

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace zelto_share::api::local {

namespace record = zelto_base::record;
namespace text = zelto_base::text;

namespace {

// Well beyond any store a person could fill by hand.
constexpr std::size_t kCap = 256u << 20;

std::int64_t now_seconds() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  // A clock set before 1970 gives a negative count, which is stored as 0.
  return s < 0 ? 0 : s;
}

// Splits on white space by decoding whole characters, so a multi-byte space separates words too.
// For "a  bc" the words are "a" and "bc"; an empty or blank query gives none. The views point into
// q, which must outlive them.
std::vector<std::string_view> words_of(std::string_view q) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  std::size_t start = 0;
  bool in_word = false;
  while (at < q.size()) {
    const std::size_t here = at;
    const bool space = text::is_white_space(text::next_char(q, at));
    if (space && in_word) words.push_back(q.substr(start, here - start));
    if (!space && !in_word) start = here;
    in_word = !space;
  }
  // The last word has no space after it to close it inside the loop.
  if (in_word) words.push_back(q.substr(start));
  return words;
}

// Joins the searchable fields with line breaks. A query word holds no white space, so it cannot
// match across the end of one field and the start of the next. Kind, category, language and
// contacts are left out of the text.
std::string search_text(const Post& p) {
  std::string s = p.title + "\n" + p.note + "\n";
  for (std::size_t i = 0; i < p.tags.size(); ++i) {
    if (i > 0) s += "\n";
    s += p.tags[i];
  }
  s += "\n" + p.nickname;
  if (p.folder) {
    s += "\n" + p.folder->name;
    for (const auto& f : p.folder->files) s += "\n" + f.path;
  }
  return text::lower(s);
}

// Greater created_at first, then the greater id.
bool newer(const Stored* a, const Stored* b) {
  // The id breaks ties between posts made in the same second, so paging sees one fixed order.
  if (a->post.created_at != b->post.created_at) return a->post.created_at > b->post.created_at;
  return a->post.id > b->post.id;
}

// The pointer leads into store.posts and is void once that vector grows or shrinks.
Stored* find(Store& store, std::string_view id) {
  for (auto& s : store.posts) {
    if (s.post.id == id) return &s;
  }
  return nullptr;
}

std::string hex16(std::uint64_t v) {
  // Sixteen digits and the closing zero byte. The zero padding keeps the width fixed for small
  // values.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

std::uint64_t new_id() {
  std::uint64_t v = 0;
  auto* p = reinterpret_cast<unsigned char*>(&v);
  std::size_t got = 0;
  while (got < sizeof v) {
    // getrandom may fill only part of the buffer or be interrupted by a signal, so the loop asks
    // for the rest until all eight bytes are there.
    const ssize_t n = ::getrandom(p + got, sizeof v - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // the kernel's random source is always there on Linux 3.17+
    }
    got += static_cast<std::size_t>(n);
  }
  return v;
}

// Drops the low 16 bits and writes the other 48 in base 36, at most ten digits. A draw of 0x250000
// leaves 37, which is 1 * 36 + 1, so the id is "d-11". The do-while makes a zero still give one
// digit: "d-0".
std::string id_of(std::uint64_t draw) {
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uint64_t m = draw >> 16;
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[m % 36]);
    m /= 36;
  } while (m != 0);
  return "d-" + digits;
}

// Two draws give 32 lower-case hex digits, a form check_token() accepts.
std::string new_token() {
  const auto a = new_id();
  const auto b = new_id();
  return hex16(a) + hex16(b);
}

// Filters are joined by "and", and an unset or empty one lets everything through. A post without a
// category fails a category filter. Each query word must occur somewhere in the search text, in
// any order and also inside longer words: "cat" finds "Concatenate".
bool matches(const Post& post, const Query& query) {
  if (query.kind && post.kind != *query.kind) return false;
  if (query.category && !query.category->empty() && post.category != query.category) return false;
  if (query.lang && !query.lang->empty() && !text::ascii_iequal(post.lang, *query.lang)) {
    return false;
  }
  if (!query.q) return true;
  const auto words = words_of(*query.q);
  if (words.empty()) return true;
  const std::string hay = search_text(post);
  return std::all_of(words.begin(), words.end(), [&hay](std::string_view w) {
    return hay.find(text::lower(w)) != std::string::npos;
  });
}

// Covers other processes, while lock_ covers threads of this one. The result must stay in a named
// variable for the whole operation, since the lock is tied to its lifetime.
Result<zelto_base::FileLock> Local::lock_file() const {
  auto held = zelto_base::FileLock::acquire(zelto_base::FileLock::beside(path_));
  if (!held) return std::unexpected(error::from_io(held.error()));
  return std::move(*held);
}

Result<Local::Loaded> Local::load() const {
  auto bytes = zelto_base::file_read::whole(path_, kCap, zelto_base::file_read::Links::refuse);
  if (!bytes) {
    // Only a missing file starts a fresh board with the demo posts. Any other failure is returned,
    // as is text that does not decode; treating those as a new board would let the next save
    // overwrite existing posts.
    if (bytes.error() == std::errc::no_such_file_or_directory) {
      return Loaded{Store{1, demo_posts(now_seconds())}, true};
    }
    return std::unexpected(error::from_io(bytes.error()));
  }
  auto store = record::decode<Store>(*bytes);
  if (!store) {
    return std::unexpected(ShareError(
        error::BadResponse{zelto_base::path_text::lossy(path_.native()) + ": " + store.error()}));
  }
  return Loaded{std::move(*store), false};
}

Result<void> Local::save(const Store& store) const {
  // On first use the directory may not exist yet, so it is made before the write.
  if (auto r = zelto_base::atomic_file::make_dirs(path_.parent_path()); !r) {
    return std::unexpected(error::from_io(r.error()));
  }
  if (auto r = zelto_base::atomic_file::write(path_, encode(store)); !r) {
    return std::unexpected(error::from_io(r.error()));
  }
  return {};
}

// Input is normalized before any lock is taken, so a bad post costs no file access. A freshly
// seeded store needs no special case here, because the save at the end writes the demo posts along
// with the new one.
Result<Created> Local::create(const NewPost& in) {
  auto post = validate::normalized(in);
  if (!post) return std::unexpected(post.error());
  std::lock_guard hold(*lock_);
  auto across = lock_file();
  if (!across) return std::unexpected(across.error());
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  Store& store = loaded->store;
  std::string id;
  // Ids are drawn again until one is unused in this store; the held locks keep it unused until the
  // save.
  do {
    id = id_of(new_id());
  } while (find(store, id) != nullptr);
  Post p;
  p.id = id;
  p.kind = post->kind;
  p.nickname = post->nickname;
  p.lang = post->lang;
  p.title = post->title;
  p.note = post->note;
  p.tags = post->tags;
  p.category = post->category;
  if (post->folder) p.folder = FolderSummary::from(*post->folder);
  p.contacts = post->contacts;
  p.created_at = now_seconds();
  p.url = std::string(kPostPrefix) + "/" + id;
  // Built before p is moved into the store, because it copies p.url.
  Created created{id, new_token(), p.url};
  store.posts.push_back(Stored{std::move(p), created.delete_token, {}});
  if (auto r = save(store); !r) return std::unexpected(r.error());
  return created;
}

Result<Page> Local::list(const Query& query) {
  std::lock_guard hold(*lock_);
  auto across = lock_file();
  if (!across) return std::unexpected(across.error());
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  // Pointers avoid copying posts that fall outside the page. They stay valid because the store's
  // vector is not changed before the page is filled.
  std::vector<const Stored*> kept;
  for (const auto& s : loaded->store.posts) {
    if (matches(s.post, query)) kept.push_back(&s);
  }
  std::stable_sort(kept.begin(), kept.end(), newer);
  Page page;
  const std::uint64_t n = kept.size();
  // Worked in 64 bits. With a page size of 20 and 45 matches, page 1 covers 20 to 39 and 40 < 45
  // sets next to 2; page 2 covers 40 to 44 and leaves next unset. A page past the end is empty.
  const std::uint64_t offset = std::uint64_t{query.page} * kPageSize;
  for (std::uint64_t i = offset; i < n && i < offset + kPageSize; ++i) {
    page.items.push_back(kept[i]->post);
  }
  if (offset + kPageSize < n) page.next = query.page + 1;
  // Saving the demo posts on first read makes later calls find these same posts instead of seeding
  // again with a new time.
  if (loaded->seeded) {
    if (auto r = save(loaded->store); !r) return std::unexpected(r.error());
  }
  return page;
}

Result<Post> Local::get(std::string_view id) {
  if (auto r = validate::check_id(id); !r) return std::unexpected(r.error());
  std::lock_guard hold(*lock_);
  auto across = lock_file();
  if (!across) return std::unexpected(across.error());
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  const Stored* s = find(loaded->store, id);
  if (s == nullptr) return std::unexpected(ShareError(error::NotFound{}));
  // Only the post part leaves this class; the delete token and the reports stay in the store.
  Post copy = s->post;
  if (loaded->seeded) {
    if (auto r = save(loaded->store); !r) return std::unexpected(r.error());
  }
  return copy;
}

Result<void> Local::remove(std::string_view id, std::string_view token) {
  if (auto r = validate::check_id(id); !r) return r;
  if (auto r = validate::check_token(token); !r) return r;
  std::lock_guard hold(*lock_);
  auto across = lock_file();
  if (!across) return std::unexpected(across.error());
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  auto& posts = loaded->store.posts;
  const auto it =
      std::find_if(posts.begin(), posts.end(), [id](const Stored& s) { return s.post.id == id; });
  if (it == posts.end()) return std::unexpected(ShareError(error::NotFound{}));
  // The token is compared only after the post is found, so an unknown id gives NotFound and a
  // wrong token 403. Neither path writes the file.
  if (it->delete_token != token) {
    return std::unexpected(
        ShareError(error::Rejected{403, "bad_token", "delete token does not match"}));
  }
  posts.erase(it);
  return save(loaded->store);
}

Result<void> Local::report(std::string_view id, std::string_view reason) {
  if (auto r = validate::check_id(id); !r) return r;
  auto trimmed = validate::check_reason(reason);
  if (!trimmed) return std::unexpected(trimmed.error());
  std::lock_guard hold(*lock_);
  auto across = lock_file();
  if (!across) return std::unexpected(across.error());
  auto loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  Stored* s = find(loaded->store, id);
  if (s == nullptr) return std::unexpected(ShareError(error::NotFound{}));
  // Adds the trimmed reason to the post's record; the post itself stays listed.
  s->reports.push_back(std::move(*trimmed));
  return save(loaded->store);
}

}  // namespace zelto_share::api::local
