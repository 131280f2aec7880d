// Planning an export: one breadth-first walk of a folder that reads only names and
// metadata and decides, file by file, what is written inline, what is uploaded and what
// is skipped. Also the helpers the senders use to take a plan's files back from the
// interface and open them beneath the planned folder.
#pragma once

#include "zelto_export/error.hpp"
#include "zelto_export/plan.hpp"

#include <zelto_base/unique_fd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_export {

struct Options {
  std::string intro;
  std::uint64_t max_files = 200;
  std::uint64_t inline_max = 65536;  // at most kInlineCeiling
  bool include_hidden = false;
};

inline constexpr std::uint64_t kMiroUploadMax = 6'000'000;
inline constexpr std::uint64_t kNotionUploadMax = 5'368'709'120;
inline constexpr std::uint64_t kInlineCeiling = 1'048'576;
inline constexpr std::size_t kSkippedKept = 1000;

// Walks `root` (a link to a folder is followed) and plans it for `target`. Only a root
// that cannot be read or listed fails; every bad entry below it is recorded and skipped.
std::expected<Plan, IoError> plan(const std::string& root, Target target, const Options& options);

namespace walk {

struct MediaType {
  Media media = Media::File;
  std::string_view mime;
};

// The upload kind of an extension (without its dot, already lower-cased) for a target.
std::optional<MediaType> media_for(Target target, std::string_view extension);

// The extension of a name as the planner reads it: the text after the last ".", ASCII
// lower-cased; none without a ".", for a leading one (.profile) or a trailing one.
std::optional<std::string> extension_of(std::string_view name);

// md, txt, csv, tsv and markdown go inline while they are small enough.
bool is_text_extension(std::string_view extension);

// A plan path that came back from the interface, joined under the root: at least one
// component, none empty, "." or "..".
std::expected<std::string, IoError> planned_path(std::string_view root, std::string_view path);

// Whether a planned file is one the planner could have planned: no hidden, lock or
// system-file component, no holding or dead-link folder on the way, and an action the
// planner gives its extension. A plan comes back from the page, which may send anything.
std::optional<IoError> check_planned(Target target, const PlannedFile& file);

struct OpenFile {
  zelto_base::UniqueFd fd;
  std::uint64_t size = 0;  // now, which may differ from the plan
};

// Opens a planned file for reading beneath `root`: no link anywhere on the way, nothing
// outside the root, without blocking, and only a regular file.
std::expected<OpenFile, IoError> open_planned(std::string_view root, std::string_view path);

// Reads from the file's current position: at most `max` bytes, fewer at its end.
std::expected<std::string, IoError> read_up_to(int fd, std::size_t max);
// Reads exactly `out.size()` bytes into `out`; the end of the file first is an error.
std::expected<void, IoError> read_exact(int fd, char* out, std::size_t bytes);

}  // namespace walk

}  // namespace zelto_export
