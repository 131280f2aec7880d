// The post form as the interface sends it, turned into a new post; and the reply to it.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_share/api.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::share {

// One contact row as typed; the method name and value are checked later.
struct ContactInput {
  std::string method;
  std::string value;
};

struct PostInput {
  zelto_share::api::Kind kind = zelto_share::api::Kind::Offer;
  std::string nickname;
  std::string title;
  std::string note;
  std::string tags;  // as typed, separated by commas
  std::optional<std::string> category;
  std::optional<zelto_share::collect::FolderMeta> folder;
  std::vector<ContactInput> contacts;  // blank rows included
};

// The reply to a new post.
struct Posted {
  std::string id;
  std::string url;
  bool kept = false;  // the delete token could be stored on this computer
};

// For each contact kept by to_post, its row in the form.
using ContactRows = std::vector<std::size_t>;

// Blank rows are dropped; a method name that is not one of the fourteen fails with
// "contacts.<row>" "format".
zelto_share::Result<std::pair<zelto_share::api::NewPost, ContactRows>> to_post(
    const PostInput& input, std::string_view lang);

// A "contacts.<n>" error of the kept list renamed to the form's row.
zelto_share::ShareError remap_contact(zelto_share::ShareError error, const ContactRows& rows);

zelto_base::record::Result read_record(const zelto_base::json::Node& n, ContactInput& out);
// Also takes the members as an array in declaration order, of at least three values.
zelto_base::record::Result read_record(const zelto_base::json::Node& n, PostInput& out);

void to_json(zelto_base::record::Json& j, const ContactInput& c);
void to_json(zelto_base::record::Json& j, const PostInput& p);
void to_json(zelto_base::record::Json& j, const Posted& p);

}  // namespace zelto_desktop_lib::share
