// Listing one folder's direct entries, and walking a folder for one kind of media. Only
// directory entries and their own metadata are read; no file is ever opened.
#pragma once

#include "zelto_desktop_lib/browse/entry.hpp"

#include <zelto_base/record.hpp>
#include <zelto_platform/dirbulk.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zelto_desktop_lib::browse {

// A folder listing holds at most this many entries.
inline constexpr std::size_t kListLimit = 3000;
// list_media answers at most this many files.
inline constexpr std::size_t kMediaLimit = 2000;

// The reply of list_folder.
struct FolderListing {
  std::string path;
  std::optional<std::string> parent;
  std::vector<Entry> entries;
  bool more = false;  // at least one more acceptable entry lies beyond the listed ones
};

void to_json(zelto_base::record::Json& j, const FolderListing& l);

struct Listed {
  std::vector<Entry> entries;
  bool more = false;
};

// Called with the number of entries accepted so far.
using Progress = std::function<void(std::size_t count)>;

// The Entry of one record of the open folder `dir_fd`, whose path is `folder`; none when
// the entry's type cannot be read. Unreadable metadata gives bytes 0 and no time. A
// symbolic link is described as itself, never followed.
std::optional<Entry> entry(int dir_fd, const zelto_platform::DirRecord& record,
                           std::string_view folder);

// The first kListLimit acceptable entries of `folder` in listing order, and whether
// another one follows. Fails only when the folder cannot be opened.
std::expected<Listed, std::error_code> list_with(std::string_view folder, const Progress& progress);

// list_with without progress, entries only.
std::expected<std::vector<Entry>, std::error_code> list(std::string_view folder);

// Every entry of `folder` in listing order, without the kListLimit cut, for lookups that
// must not miss a file of a big folder. Entries whose name is not UTF-8 are left out:
// their display path would name another file.
std::expected<std::vector<Entry>, std::error_code> list_whole(std::string_view folder);

// Every entry of `folder` in listing order, without the kListLimit cut and with names that
// are not UTF-8 as their lossy text, for callers that act on a whole folder and account
// for such names themselves.
std::expected<std::vector<Entry>, std::error_code> list_all(std::string_view folder);

// Files whose kind word is exactly `kind`, from `folder` and two levels of subfolders, in
// the walk's order, at most `limit`. Unreadable folders are skipped; it never fails.
std::vector<Entry> media(std::string_view folder, std::string_view kind, std::size_t limit);

// The path without its last component, as display text; none for "/" and "".
std::optional<std::string> parent_text(std::string_view path);

// `folder` joined with `name` ("/" and "" are not doubled).
std::string join(std::string_view folder, std::string_view name);

}  // namespace zelto_desktop_lib::browse
