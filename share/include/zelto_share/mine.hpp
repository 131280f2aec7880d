// The user's own posts with the tokens that delete them, kept in "shares-mine.json".
// Callers run remember and forget one at a time (they read, change and rewrite the file).
#pragma once

#include "zelto_share/api.hpp"

#include <zelto_base/record.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_share::mine {

inline constexpr std::string_view kFileName = "shares-mine.json";

struct MyPost {
  std::string id;
  api::Kind kind = api::Kind::Offer;
  std::string title;
  std::string delete_token;  // never leaves the store
  std::int64_t created_at = 0;
  std::string url;

  // The record of a post just published; created_at is this computer's clock.
  static MyPost from_created(const api::NewPost& post, const api::Created& created);
};

// Newest first. A missing, unreadable or undecodable file gives an empty list.
std::vector<MyPost> load(const std::filesystem::path& data_dir);
std::expected<void, std::error_code> save(const std::filesystem::path& data_dir,
                                          const std::vector<MyPost>& posts);
// remember and forget hold the advisory lock of "shares-mine.json.lock" around their
// load-change-save, so processes sharing a data folder lose no entry; callers in one
// process still order them with their own lock.
// Puts the post at the front, dropping older entries with its id. A file that does not
// decode is first moved aside to "shares-mine.json.bad"; a name that is no regular file
// is left alone and refused.
std::expected<void, std::error_code> remember(const std::filesystem::path& data_dir,
                                              const MyPost& post);
// Whether an entry was removed; nothing is written when none was.
std::expected<bool, std::error_code> forget(const std::filesystem::path& data_dir,
                                            std::string_view id);

// The file's text for a list: two-space indent, [] when empty.
std::string encode(const std::vector<MyPost>& posts);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, MyPost& out);
// The interface's form: without the delete token.
void to_json(zelto_base::record::Json& j, const MyPost& p);

}  // namespace zelto_share::mine
