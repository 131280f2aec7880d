#include "zelto_rename/read.hpp"

#include "paths.hpp"
#include "text.hpp"
#include "zelto_rename/work.hpp"
#include "zelto_rename/work_name.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <sys/stat.h>

#include <limits>

namespace zelto_rename::read {

namespace {

bool extension_char(char32_t c) {
  return text::is_alphanumeric(c) || c == '$' || c == '-' || c == '_' || c == '~';
}

bool valid_extension(std::string_view ext) {
  if (ext.empty() || ext.size() > 16) return false;
  std::size_t i = 0;
  while (i < ext.size()) {
    if (!extension_char(text::next_char(ext, i))) return false;
  }
  return true;
}

std::int64_t shifted(std::int64_t seconds, std::int32_t offset) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(seconds, static_cast<std::int64_t>(offset), &out)) {
    return offset > 0 ? std::numeric_limits<std::int64_t>::max()
                      : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

}  // namespace

NameParts split_extension(std::string_view name, bool is_dir) {
  if (is_dir) return {std::string(name), std::nullopt};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    return {std::string(name), std::nullopt};
  }
  const auto ext = name.substr(dot + 1);
  if (!valid_extension(ext)) return {std::string(name), std::nullopt};
  if (dot >= 5 && text::ascii_iequal(name.substr(dot - 4, 4), ".tar")) {
    return {std::string(name.substr(0, dot - 4)), "tar." + text::lower(ext)};
  }
  return {std::string(name.substr(0, dot)), text::lower(ext)};
}

std::optional<std::string> author_initials(std::string_view author) {
  const auto trimmed = text::trim(author);
  const bool has_ascii_letter = [&] {
    for (char c : trimmed) {
      if (text::is_ascii_letter(static_cast<unsigned char>(c))) return true;
    }
    return false;
  }();
  std::u32string out;
  if (has_ascii_letter) {
    const auto chars = text::chars(trimmed);
    bool at_piece_start = true;
    for (char32_t c : chars) {
      if (text::is_white(c) || c == ',' || c == '-' || c == '.' || c == '_') {
        at_piece_start = true;
        continue;
      }
      if (at_piece_start && text::is_alphabetic(c)) {
        std::string one;
        text::append(one, c);
        for (char32_t u : text::chars(text::upper(one))) {
          if (out.size() < 4) out.push_back(u);
        }
      }
      at_piece_start = false;
      if (out.size() >= 4) break;
    }
  } else {
    for (char32_t c : text::chars(trimmed)) {
      if (out.size() >= 3) break;
      if (text::is_alphanumeric(c)) out.push_back(c);
    }
  }
  if (out.empty()) return std::nullopt;
  return text::utf8(out);
}

Fields read_fields(std::string_view path, std::int32_t utc_offset,
                   const std::optional<std::vector<std::string>>& wanted) {
  (void)wanted;  // only readers of file contents consult it
  Fields f;
  const auto status = zelto_platform::stat_path(path);
  const bool is_dir = status && S_ISDIR(status->mode);

  const std::string file_name = zelto_base::path_text::lossy(paths::file_name(path));
  auto parts = split_extension(file_name, is_dir);
  f.set("name", parts.stem);
  if (parts.ext) f.set("ext", *parts.ext);
  f.set("parent", zelto_base::path_text::lossy(paths::file_name(paths::parent(path))));

  const auto facts = work::read_name(parts.stem);
  work::set_name_fields(f, facts);
  if (!f.has("doctype")) {
    f.set("doctype", work::doctype_of_file(file_name, parts.ext.value_or(""), is_dir));
  }

  if (status && status->has_mtime) {
    f.set_date("modified", DateTime::from_unix(shifted(status->mtime_sec, utc_offset)));
  }
  if (status && status->has_btime) {
    f.set_date("created", DateTime::from_unix(shifted(status->btime_sec, utc_offset)));
  }

  std::optional<std::string> initials = facts.initials;
  if (initials) f.set("initials", *initials);
  f.set("iso_originator", work::iso_originator(initials.value_or("")));

  if (facts.date) f.set_date("taken", *facts.date);
  if (const auto* taken = f.get("taken")) {
    f.set("date", *taken);
  } else if (const auto* modified = f.get("modified")) {
    f.set("date", *modified);
  }
  return f;
}

}  // namespace zelto_rename::read
