// Records of the material exchange as they cross the service's wire, the stores and the
// interface, and the service interface with its two back ends.
#pragma once

#include "zelto_share/collect.hpp"
#include "zelto_share/contact.hpp"
#include "zelto_share/error.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_share::api {

using contact::Contact;
using contact::Method;

// An offer of the folder, or a wish for such material.
enum class Kind : std::uint8_t { Offer, Want };

inline constexpr std::array<zelto_base::record::Variant<Kind>, 2> kKinds{{
    {Kind::Offer, "offer"},
    {Kind::Want, "want"},
}};

// The folder part of a published post.
struct FolderSummary {
  std::string name;
  std::uint64_t file_count = 0;  // may exceed files.size()
  std::uint64_t total_bytes = 0;
  std::vector<collect::FileMeta> files;

  // The first 200 files of a collected folder, with its whole counts.
  static FolderSummary from(const collect::FolderMeta& folder);
};

inline constexpr std::size_t kSummaryFiles = 200;

struct ClientInfo {
  std::string app_version;
  std::string os;
};

inline constexpr std::string_view kAppVersion = "1.1.0";
inline constexpr std::string_view kOs = "linux";

// A post as the user submits it.
struct NewPost {
  Kind kind = Kind::Offer;
  std::string nickname;
  std::string lang;
  std::string title;
  std::string note;
  std::vector<std::string> tags;
  std::optional<std::string> category;
  std::optional<collect::FolderMeta> folder;
  std::vector<Contact> contacts;
  ClientInfo client;
};

// A published post. It never carries the delete token.
struct Post {
  std::string id;
  Kind kind = Kind::Offer;
  std::string nickname;
  std::string lang;
  std::string title;
  std::string note;
  std::vector<std::string> tags;
  std::optional<std::string> category;
  std::optional<FolderSummary> folder;
  std::vector<Contact> contacts;  // in the poster's order
  std::int64_t created_at = 0;    // seconds since 1970
  std::string url;
};

// The service's answer to a new post.
struct Created {
  std::string id;
  std::string delete_token;
  std::string url;
};

struct Page {
  std::vector<Post> items;
  std::optional<std::uint32_t> next;  // none on the last page
};

// The filter of a listing.
struct Query {
  std::optional<std::string> q;
  std::optional<std::string> category;
  std::optional<Kind> kind;
  std::optional<std::string> lang;
  std::uint32_t page = 0;
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Kind& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, FolderSummary& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Post& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Created& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Page& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Query& out);

void to_json(zelto_base::record::Json& j, const Kind& k);
void to_json(zelto_base::record::Json& j, const FolderSummary& f);
void to_json(zelto_base::record::Json& j, const ClientInfo& c);
void to_json(zelto_base::record::Json& j, const NewPost& p);
void to_json(zelto_base::record::Json& j, const Post& p);
void to_json(zelto_base::record::Json& j, const Page& p);

// The exchange service. Every operation returns its result or a ShareError.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Result<Created> create(const NewPost& post) = 0;
  virtual Result<Page> list(const Query& query) = 0;
  virtual Result<Post> get(std::string_view id) = 0;
  virtual Result<void> remove(std::string_view id, std::string_view token) = 0;
  virtual Result<void> report(std::string_view id, std::string_view reason) = 0;
};

// The HTTP back end for a base beginning with "https://" or "http://" (after trimming),
// otherwise the offline back end on "share-mock.json" in `data_dir`, whose operations
// all take `mock_lock` (one per process, so that two back-end objects are ordered).
std::unique_ptr<Backend> backend(std::optional<std::string_view> base,
                                 const std::filesystem::path& data_dir, std::mutex& mock_lock);

}  // namespace zelto_share::api
