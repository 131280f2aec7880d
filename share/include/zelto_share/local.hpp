// The offline exchange: a whole simulated service in one file of the data directory,
// seeded with nine demo posts while the file does not exist.
#pragma once

#include "zelto_share/api.hpp"

#include <zelto_base/file_lock.hpp>
#include <zelto_base/record.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zelto_share::api::local {

inline constexpr std::string_view kFileName = "share-mock.json";
inline constexpr std::uint32_t kPageSize = 20;
// Where the exchange shows a post: this, "/" and the id.
inline constexpr std::string_view kPostPrefix = "https://veskaro.zelto.app/s";

struct Stored {
  Post post;
  std::string delete_token;
  std::vector<std::string> reports;
};

struct Store {
  std::uint32_t format = 1;  // written back as read
  std::vector<Stored> posts;
};

class Local final : public Backend {
 public:
  // Every operation holds `lock`, and the advisory lock of "<store>.lock" for other
  // processes, from before it reads the file until it has written it.
  Local(std::filesystem::path path, std::mutex& lock) : path_(std::move(path)), lock_(&lock) {}

  Result<Created> create(const NewPost& post) override;
  Result<Page> list(const Query& query) override;
  Result<Post> get(std::string_view id) override;
  Result<void> remove(std::string_view id, std::string_view token) override;
  Result<void> report(std::string_view id, std::string_view reason) override;

 private:
  struct Loaded {
    Store store;
    bool seeded = false;
  };
  Result<zelto_base::FileLock> lock_file() const;
  Result<Loaded> load() const;
  Result<void> save(const Store& store) const;

  std::filesystem::path path_;
  std::mutex* lock_;
};

// A fresh 64-bit value from the system's random source.
std::uint64_t new_id();
// "d-" and the top 48 bits of a draw in base 36.
std::string id_of(std::uint64_t draw);
// 32 lower-case hexadecimal digits.
std::string new_token();

// The nine demo posts, aged from `now` (seconds since 1970).
std::vector<Stored> demo_posts(std::int64_t now);
// Whether a post passes the filter of a listing.
bool matches(const Post& post, const Query& query);

// The file's text: two-space indent.
std::string encode(const Store& store);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Stored& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Store& out);
void to_json(zelto_base::record::Json& j, const Stored& s);
void to_json(zelto_base::record::Json& j, const Store& s);

}  // namespace zelto_share::api::local
