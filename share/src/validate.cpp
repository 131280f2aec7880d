/*
 * Checks and tidies what users send before it reaches a board. normalized() builds a cleaned copy
 * of a new post field by field and stops at the first failure, so the order of its checks decides
 * which error a user sees. The smaller checks cover ids, tokens and report reasons. Errors carry a
 * field name and a short code rather than a sentence.
 */
#include "zelto_share/validate.hpp"

#include "zelto_share/nickname.hpp"

#include <zelto_base/text.hpp>

#include <algorithm>

namespace zelto_share::validate {

namespace text = zelto_base::text;
using api::Kind;
using api::NewPost;

namespace {

// Returns the unexpected part alone, so it fits functions with different Result types.
std::unexpected<ShareError> invalid(std::string field, std::string code) {
  return std::unexpected(ShareError(error::Invalid{std::move(field), std::move(code)}));
}

bool has_control(std::string_view v) {
  std::size_t at = 0;
  while (at < v.size()) {
    // Works on decoded characters, not bytes: "À" is C3 80 in UTF-8, and its second byte alone
    // would look like a control in the range 7F to 9F.
    const char32_t c = text::next_char(v, at);
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

// True for an empty view, as is lower_hex(), so callers check the length themselves.
bool ascii_word(std::string_view v, std::string_view extra, bool upper) {
  return std::all_of(v.begin(), v.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (upper && c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
  });
}

bool lower_hex(std::string_view v) {
  return std::all_of(v.begin(), v.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool path_ok(std::string_view p) {
  // part_accepted() sees the whole path at once, so a colon or backslash anywhere refuses it.
  if (p.empty() || p.size() > kMaxFilePath || !part_accepted(p)) return false;
  for (std::size_t start = 0;;) {
    const auto slash = p.find('/', start);
    const auto part = p.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // An empty part means a leading, trailing or doubled slash. With ".." refused as well, an
    // accepted path stays relative and below its folder: "a/b.txt" passes, while "/a", "a/" and
    // "a/../b" fail.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

bool part_accepted(std::string_view name) {
  return name.find_first_of(":\\") == std::string_view::npos && !has_control(name);
}

namespace {

Result<void> check_folder(const collect::FolderMeta& folder, Kind kind) {
  const auto name = text::trim_white_space(folder.name);
  // Trimming only serves the test for a blank name; length and characters are checked on the name
  // as given, since that is what is kept.
  if (name.empty() || text::char_count(folder.name) > 255 ||
      folder.name.find_first_of("/\\") != std::string::npos || has_control(folder.name)) {
    return invalid("folder", "format");
  }
  // An offer needs at least one file; other kinds may name a folder without files.
  if (kind == Kind::Offer && folder.files.empty()) return invalid("folder", "empty");
  if (folder.files.size() > 5000) return invalid("folder", "too_many");
  for (const auto& f : folder.files) {
    if (!path_ok(f.path)) return invalid("folder.files", "format");
    // The hash is optional. When present it is "blake3:" and 64 lower-case hex digits, 7 + 64 = 71
    // bytes. The size test comes first, so substr(7) cannot run past the end.
    if (f.hash && (f.hash->size() != 71 || !f.hash->starts_with("blake3:") ||
                   !lower_hex(std::string_view(*f.hash).substr(7)))) {
      return invalid("folder.files", "hash");
    }
  }
  return {};
}

Result<void> check_word(std::string_view v, std::size_t max, std::string_view field) {
  if (v.empty() || v.size() > max || !std::all_of(v.begin(), v.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
      })) {
    return invalid(std::string(field), "format");
  }
  return {};
}

}  // namespace

Result<NewPost> normalized(const NewPost& in) {
  NewPost out;
  out.kind = in.kind;

  out.nickname = std::string(text::trim_white_space(in.nickname));
  if (!nickname::is_valid(out.nickname)) return invalid("nickname", "format");

  out.lang = text::ascii_lower(text::trim_white_space(in.lang));
  if (out.lang.size() < 2 || out.lang.size() > 16 || !ascii_word(out.lang, "-", false)) {
    return invalid("lang", "format");
  }

  // White space is collapsed before counting, so the limit of 80 applies to the characters that
  // are kept.
  out.title = text::collapse_white_space(in.title);
  if (out.title.empty()) return invalid("title", "empty");
  if (text::char_count(out.title) > 80) return invalid("title", "too_long");

  out.note = std::string(text::trim_white_space(in.note));
  if (text::char_count(out.note) > 1000) return invalid("note", "too_long");

  std::vector<std::string> lowered;
  // Blank tags are skipped and repeats are found without regard to case, the first spelling
  // winning: "#Cats", "cats" and "#" leave just "Cats". The limit of 8 is tested after the loop
  // and so counts only the kept tags.
  for (const auto& raw : in.tags) {
    auto t = text::trim_white_space(raw);
    while (t.starts_with('#')) t.remove_prefix(1);
    std::string tag = text::collapse_white_space(t);
    if (tag.empty()) continue;
    std::string low = text::lower(tag);
    if (std::find(lowered.begin(), lowered.end(), low) != lowered.end()) continue;
    if (text::char_count(tag) > 24) return invalid("tags", "too_long");
    lowered.push_back(std::move(low));
    out.tags.push_back(std::move(tag));
  }
  if (out.tags.size() > 8) return invalid("tags", "too_many");

  if (in.category) {
    const auto c = text::trim_white_space(*in.category);
    // A blank category counts as none. Upper case is refused, not lowered: "Books" is an error.
    if (!c.empty()) {
      if (c.size() > 32 || !ascii_word(c, "_-", false)) return invalid("category", "format");
      out.category = std::string(c);
    }
  }

  if (in.contacts.empty()) return invalid("contacts", "required");
  // Counted before repeats are dropped, so five equal contacts are too many, unlike tags.
  if (in.contacts.size() > 4) return invalid("contacts", "too_many");
  for (std::size_t i = 0; i < in.contacts.size(); ++i) {
    auto c = contact::normalized(in.contacts[i]);
    if (!c) {
      // The index tells the form which entry failed: a bad second contact gives "contacts.1".
      return invalid("contacts." + std::to_string(i), std::string(contact::error_code(c.error())));
    }
    // Compares normalized values, so entries that differ only in what normalizing removes count as
    // one.
    const bool seen = std::any_of(out.contacts.begin(), out.contacts.end(), [&](const auto& k) {
      return k.method == c->method && k.value == c->value;
    });
    if (!seen) out.contacts.push_back(std::move(*c));
  }

  if (in.folder) {
    if (auto r = check_folder(*in.folder, in.kind); !r) return std::unexpected(r.error());
  } else if (in.kind == Kind::Offer) {
    return invalid("folder", "required");
  }
  out.folder = in.folder;

  // Both strings may be empty; the limit is 64 bytes, not characters.
  for (const auto* v : {&in.client.app_version, &in.client.os}) {
    if (v->size() > 64 || has_control(*v)) return invalid("client", "format");
  }
  out.client = in.client;
  return out;
}

Result<void> check_id(std::string_view id) {
  return check_word(id, 64, "id");
}

Result<void> check_token(std::string_view token) {
  return check_word(token, 128, "token");
}

// Returns the trimmed text so that the caller stores exactly what was checked. The limit of 500
// counts characters.
Result<std::string> check_reason(std::string_view reason) {
  const auto r = text::trim_white_space(reason);
  if (r.empty()) return invalid("reason", "empty");
  if (text::char_count(r) > 500) return invalid("reason", "too_long");
  return std::string(r);
}

}  // namespace zelto_share::validate
