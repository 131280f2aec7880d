/*
 * Turns one path into the fields a rename rule can draw on. The file status decides between
 * directory, regular file and neither, the name is split into stem and extension, and the stem is
 * parsed for media and work facts. The extension then picks a content reader, which runs only when
 * the wanted fields trigger it. Order matters: facts from the name fill in where the contents gave
 * nothing, and "date" is derived last because it copies "taken" or "modified".
 */
#include "zelto_rename/read.hpp"

#include "contents.hpp"
#include "paths.hpp"
#include "text.hpp"
#include "zelto_rename/meta/source.hpp"
#include "zelto_rename/name.hpp"
#include "zelto_rename/work.hpp"
#include "zelto_rename/work_name.hpp"

#include <zelto_base/path_text.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <sys/stat.h>

namespace zelto_rename::read {

namespace {

bool extension_char(char32_t c) {
  return text::is_alphanumeric(c) || c == '$' || c == '-' || c == '_' || c == '~';
}

// The limit of 16 counts bytes while the loop steps by whole characters, so six Hangul syllables
// of three bytes each (18 bytes) are already too long.
bool valid_extension(std::string_view ext) {
  if (ext.empty() || ext.size() > 16) return false;
  std::size_t i = 0;
  while (i < ext.size()) {
    if (!extension_char(text::next_char(ext, i))) return false;
  }
  return true;
}

}  // namespace

// The extension comes back lowercased and without its dot. A directory keeps its whole name, and
// so does a name whose last dot is first (".bashrc") or last, or whose tail holds a character no
// extension may have, like the space in "v1. draft".
NameParts split_extension(std::string_view name, bool is_dir) {
  if (is_dir) return {std::string(name), std::nullopt};
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
    return {std::string(name), std::nullopt};
  }
  const auto ext = name.substr(dot + 1);
  if (!valid_extension(ext)) return {std::string(name), std::nullopt};
  // The bound of 5 leaves at least one character before ".tar": "a.tar.GZ" has its last dot at 5
  // and gives "a" and "tar.gz", while ".tar.gz" has it at 4 and gives ".tar" and "gz".
  if (dot >= 5 && text::ascii_iequal(name.substr(dot - 4, 4), ".tar")) {
    return {std::string(name.substr(0, dot - 4)), "tar." + text::lower(ext)};
  }
  return {std::string(name.substr(0, dot)), text::lower(ext)};
}

// One ASCII letter anywhere selects the initials of up to four pieces, so "Mary-Ann Lee" gives
// "MAL". Without one, the first three alphanumeric characters are taken as they stand, which keeps
// a short Hangul name whole.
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
      // Any character that is not a separator ends the piece start, so a piece opening with a
      // digit gives no initial: "3rd Lee" gives "L".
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
  Fields f;
  // Without a status both flags stay false: the name is still parsed, but nothing is opened and no
  // date comes from the file system.
  const auto status = zelto_platform::stat_path(path);
  const bool is_dir = status && S_ISDIR(status->mode);
  const bool is_file = status && S_ISREG(status->mode);

  const std::string file_name = zelto_base::path_text::lossy(paths::file_name(path));
  auto parts = split_extension(file_name, is_dir);
  f.set("name", parts.stem);
  if (parts.ext) f.set("ext", *parts.ext);
  f.set("parent", zelto_base::path_text::lossy(paths::file_name(paths::parent(path))));

  const auto media = name::parse_name(parts.stem);
  if (media.title) f.set("title", *media.title);
  if (media.year) f.set("year", std::to_string(*media.year));
  if (media.res) f.set("res", *media.res);

  const auto facts = work::read_name(parts.stem);
  work::set_name_fields(f, facts);
  if (!f.has("doctype")) {
    f.set("doctype", work::doctype_of_file(file_name, parts.ext.value_or(""), is_dir));
  }

  if (status && status->has_mtime) {
    f.set_date("modified", contents::local_time(status->mtime_sec, utc_offset));
  }

  // Only a regular file is opened, and only when a wanted field needs what is inside it;
  // the open refuses a link or a FIFO put in its place since the look above.
  std::optional<contents::Reader> reader;
  if (is_file && parts.ext) reader = contents::reader_for(*parts.ext);
  // Yields a source only if `r` is the reader chosen by the extension and a wanted field triggers
  // it, so the calls below can ask for each reader in turn and at most one kind matches.
  const auto open = [&](contents::Reader r) -> std::optional<meta::Source> {
    if (!reader.has_value() || *reader != r || !contents::triggered(r, wanted)) {
      return std::nullopt;
    }
    return meta::Source::open(path);
  };

  contents::OfficeFacts office;
  if (auto file = open(contents::Reader::office))
    office = contents::office_facts(*file, utc_offset);
  // `office` keeps its defaults when the file was not opened; the birth time then stands in, if
  // the file system has one.
  if (office.created) {
    f.set_date("created", *office.created);
  } else if (status && status->has_btime) {
    f.set_date("created", contents::local_time(status->btime_sec, utc_offset));
  }
  if (office.author) f.set("author", *office.author);
  std::optional<std::string> initials =
      office.author ? author_initials(*office.author) : std::nullopt;
  if (!initials) initials = facts.initials;
  if (initials) f.set("initials", *initials);
  // Set even when no initials were found, unlike "initials" itself.
  f.set("iso_originator", work::iso_originator(initials.value_or("")));

  std::optional<DateTime> taken;
  if (auto file = open(contents::Reader::photo)) taken = contents::set_photo_fields(f, *file);
  // The photo's own date wins, then the date from the media name, then the one from the work
  // facts.
  if (!taken) taken = media.date;
  if (!taken) taken = facts.date;
  if (taken) f.set_date("taken", *taken);

  if (reader.has_value() && *reader == contents::Reader::audio) {
    if (auto file = open(contents::Reader::audio)) contents::set_audio_fields(f, *file);
    // The name is parsed even when the file was not opened, and it fills only fields the contents
    // left unset.
    const auto track = name::parse_track_name(parts.stem);
    if (track.track && !f.has("track")) f.set("track", std::to_string(*track.track));
    if (track.artist && !f.has("artist")) f.set("artist", *track.artist);
    if (track.song && !f.has("song")) f.set("song", *track.song);
  }

  if (auto file = open(contents::Reader::executable)) contents::set_program_fields(f, *file);

  if (const auto* t = f.get("taken")) {
    f.set("date", *t);
  } else if (const auto* modified = f.get("modified")) {
    f.set("date", *modified);
  }
  return f;
}

}  // namespace zelto_rename::read
