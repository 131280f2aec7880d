/*
 * Turns the share form into the post sent to the service, and reads and writes the form's records
 * as JSON. to_post skips blank contact rows, so a contact's place in the post can differ from its
 * row in the form. It therefore returns the list of kept rows, and remap_contact uses that list to
 * point a later error back at the right row.
 */
#include "zelto_desktop_lib/share/input.hpp"

#include <zelto_base/text.hpp>
#include <zelto_share/seq.hpp>

#include <limits>

namespace zelto_desktop_lib::share {

namespace record = zelto_base::record;
namespace text = zelto_base::text;
namespace api = zelto_share::api;
using record::def;
using record::Description;
using record::Json;
using record::opt;
using record::req;
using zelto_base::json::Node;
using zelto_share::ShareError;

namespace {

// The tags text split at ",", "，" and "、", each piece trimmed, blank pieces dropped.
std::vector<std::string> split_tags(std::string_view tags) {
  std::vector<std::string> out;
  auto add = [&out](std::string_view piece) {
    const auto t = text::trim_white_space(piece);
    if (!t.empty()) out.emplace_back(t);
  };
  // start marks the piece being gathered and at the byte under test. For "a, b,,c" the pieces are
  // "a", " b", an empty one and "c", which leaves a, b and c.
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < tags.size()) {
    std::size_t width = 0;
    if (tags[at] == ',') width = 1;
    // The two wide separators take three bytes each in UTF-8. Near the end substr just returns
    // fewer bytes, which can't match.
    if (tags.substr(at, 3) == "\xEF\xBC\x8C" || tags.substr(at, 3) == "\xE3\x80\x81") width = 3;
    if (width == 0) {
      ++at;
      continue;
    }
    add(tags.substr(start, at - start));
    at += width;
    start = at;
  }
  // The text after the last separator has none to close it, so it is added here.
  add(tags.substr(start));
  return out;
}

const Description<ContactInput>& contact_input() {
  static const Description<ContactInput> d{
      "ContactInput",
      {req("method", &ContactInput::method), def("value", &ContactInput::value, std::string{})}};
  return d;
}

const Description<PostInput>& post_input() {
  static const Description<PostInput> d{
      "PostInput",
      {req("kind", &PostInput::kind), req("nickname", &PostInput::nickname),
       req("title", &PostInput::title), def("note", &PostInput::note, std::string{}),
       def("tags", &PostInput::tags, std::string{}), opt("category", &PostInput::category),
       opt("folder", &PostInput::folder),
       def("contacts", &PostInput::contacts, std::vector<ContactInput>{})}};
  return d;
}

}  // namespace

zelto_share::Result<std::pair<api::NewPost, ContactRows>> to_post(const PostInput& input,
                                                                  std::string_view lang) {
  api::NewPost post;
  ContactRows rows;
  for (std::size_t r = 0; r < input.contacts.size(); ++r) {
    const auto& row = input.contacts[r];
    // Tested before the method, so a blank row with an unknown method is no error.
    if (text::blank(row.value)) continue;
    const auto method = zelto_share::contact::method_named(text::trim_white_space(row.method));
    if (!method) {
      return std::unexpected(
          ShareError(zelto_share::error::Invalid{"contacts." + std::to_string(r), "format"}));
    }
    // Both lists grow together: rows[i] is the form row of contacts[i]. With rows 0 and 2 filled
    // in and 1 blank, rows holds 0 and 2.
    post.contacts.push_back({*method, row.value});
    rows.push_back(r);
  }
  post.kind = input.kind;
  post.nickname = input.nickname;
  post.title = input.title;
  post.note = input.note;
  post.category = input.category;
  post.folder = input.folder;
  post.tags = split_tags(input.tags);
  post.lang = std::string(lang);
  post.client = {std::string(api::kAppVersion), std::string(api::kOs)};
  return std::pair{std::move(post), std::move(rows)};
}

// Changes only a field that is "contacts." followed by a plain number, with one leading plus
// allowed. Other errors, and a field with more text after the number, come back as they were.
ShareError remap_contact(ShareError error, const ContactRows& rows) {
  auto* invalid = std::get_if<zelto_share::error::Invalid>(&error);
  if (invalid == nullptr || !invalid->field.starts_with("contacts.")) return error;
  std::string_view digits = std::string_view(invalid->field).substr(9);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return error;
  std::uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return error;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so n can't wrap: 18446744073709551615 is still accepted, and one
    // more returns the error unchanged.
    if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return error;
    n = n * 10 + d;
  }
  // With rows holding 0 and 2, contacts.1 becomes contacts.2. A number past the end of rows is
  // kept.
  invalid->field = "contacts." + std::to_string(n < rows.size() ? rows[n] : n);
  return error;
}

record::Result read_record(const Node& n, ContactInput& out) {
  return contact_input().read(n, out);
}

// Takes the form as an object or as an array of values by position. The cases follow the field
// order in post_input, so a field added or moved there must change here too.
record::Result read_record(const Node& n, PostInput& out) {
  if (n.kind == zelto_base::json::Kind::array) {
    // Cleared first, so positions the array leaves out don't keep values from an earlier use of
    // out.
    out = PostInput{};
    return zelto_share::detail::read_seq(n, "PostInput", 3, 8,
                                         [&out](std::size_t i, const Node& item) {
                                           switch (i) {
                                             case 0:
                                               return record::read_value(item, out.kind);
                                             case 1:
                                               return record::read_value(item, out.nickname);
                                             case 2:
                                               return record::read_value(item, out.title);
                                             case 3:
                                               return record::read_value(item, out.note);
                                             case 4:
                                               return record::read_value(item, out.tags);
                                             case 5:
                                               return record::read_value(item, out.category);
                                             case 6:
                                               return record::read_value(item, out.folder);
                                             default:
                                               return record::read_value(item, out.contacts);
                                           }
                                         });
  }
  return post_input().read(n, out);
}

void to_json(Json& j, const ContactInput& c) {
  contact_input().write(j, c);
}

void to_json(Json& j, const PostInput& p) {
  post_input().write(j, p);
}

void to_json(Json& j, const Posted& p) {
  j = Json::object();
  j["id"] = p.id;
  j["url"] = p.url;
  j["kept"] = p.kept;
}

}  // namespace zelto_desktop_lib::share
