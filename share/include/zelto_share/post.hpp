// Posts of the material exchange as the interface receives them, and a new post as the
// interface sends it.
#pragma once

#include "zelto_share/collect.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelto_share {

// An offer of the folder, or a wish for such material.
enum class Kind : std::uint8_t { Offer, Want };

inline constexpr std::array<zelto_base::record::Variant<Kind>, 2> kKinds{{
    {Kind::Offer, "offer"},
    {Kind::Want, "want"},
}};

enum class Method : std::uint8_t {
  Email,
  Telegram,
  KakaoTalk,
  Line,
  WeChat,
  Qq,
  WhatsApp,
  Signal,
  Discord,
  GoogleChat,
  Messenger,
  Viber,
  Threema,
  Matrix,
};

inline constexpr std::array<zelto_base::record::Variant<Method>, 14> kMethods{{
    {Method::Email, "email"},
    {Method::Telegram, "telegram"},
    {Method::KakaoTalk, "kakao_talk"},
    {Method::Line, "line"},
    {Method::WeChat, "we_chat"},
    {Method::Qq, "qq"},
    {Method::WhatsApp, "whats_app"},
    {Method::Signal, "signal"},
    {Method::Discord, "discord"},
    {Method::GoogleChat, "google_chat"},
    {Method::Messenger, "messenger"},
    {Method::Viber, "viber"},
    {Method::Threema, "threema"},
    {Method::Matrix, "matrix"},
}};

struct Contact {
  Method method = Method::Email;
  std::string value;
};

struct FolderSummary {
  std::string name;
  std::uint64_t file_count = 0;
  std::uint64_t total_bytes = 0;
  std::vector<collect::FileMeta> files;
};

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
  std::int64_t created_at = 0;    // seconds since 1970; 0 is shown as a dash
  std::string url;
};

struct Page {
  std::vector<Post> items;
  std::optional<std::uint64_t> next;  // none on the last page
};

// One contact of a new post; the posting command checks the method and normalises the value.
struct ContactInput {
  std::string method;
  std::string value;
};

struct PostInput {
  Kind kind = Kind::Offer;
  std::string nickname;
  std::string title;
  std::string note;
  std::string tags;  // as typed, separated by commas
  std::optional<std::string> category;
  std::optional<collect::FolderMeta> folder;
  std::vector<ContactInput> contacts;
};

// The reply to a new post.
struct Posted {
  std::string id;
  std::string url;
  bool kept = false;  // the delete token could be stored on this computer
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Kind& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Method& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, ContactInput& out);
// Also takes the members as an array in declaration order, of at least three values.
zelto_base::record::Result read_record(const zelto_base::json::Node& n, PostInput& out);

void to_json(zelto_base::record::Json& j, const Kind& k);
void to_json(zelto_base::record::Json& j, const Method& m);
void to_json(zelto_base::record::Json& j, const Contact& c);
void to_json(zelto_base::record::Json& j, const FolderSummary& f);
void to_json(zelto_base::record::Json& j, const Post& p);
void to_json(zelto_base::record::Json& j, const Page& p);
void to_json(zelto_base::record::Json& j, const ContactInput& c);
void to_json(zelto_base::record::Json& j, const PostInput& p);
void to_json(zelto_base::record::Json& j, const Posted& p);

}  // namespace zelto_share
