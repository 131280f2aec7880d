// What an export to Notion or Miro would send: made by export_plan, shown to the user,
// and taken back by export_send.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zelto_export {

enum class Target : std::uint8_t { Notion, Miro };
enum class Media : std::uint8_t { File, Image, Pdf, Audio, Video, Document };
enum class SkipReason : std::uint8_t {
  TooLarge,
  Unsupported,
  TooMany,
  Empty,
  OnlineOnly,
  Unreadable
};

inline constexpr std::array<zelto_base::record::Variant<Target>, 2> kTargets{{
    {Target::Notion, "notion"},
    {Target::Miro, "miro"},
}};

inline constexpr std::array<zelto_base::record::Variant<Media>, 6> kMedia{{
    {Media::File, "file"},
    {Media::Image, "image"},
    {Media::Pdf, "pdf"},
    {Media::Audio, "audio"},
    {Media::Video, "video"},
    {Media::Document, "document"},
}};

inline constexpr std::array<zelto_base::record::Variant<SkipReason>, 6> kSkipReasons{{
    {SkipReason::TooLarge, "too_large"},
    {SkipReason::Unsupported, "unsupported"},
    {SkipReason::TooMany, "too_many"},
    {SkipReason::Empty, "empty"},
    {SkipReason::OnlineOnly, "online_only"},
    {SkipReason::Unreadable, "unreadable"},
}};

// The file's text goes into the page or board itself.
struct Inline {};
// The file is uploaded and shown as `media`.
struct Upload {
  Media media = Media::File;
  std::string mime;
};
// Tagged by `how` on the wire: "inline" or "upload".
using Action = std::variant<Inline, Upload>;

struct PlannedFile {
  std::string path;  // relative to the exported folder, joined by "/"
  std::uint64_t bytes = 0;
  Action action;
};

// A file that is not sent; on the wire the pair [path, reason].
struct SkippedFile {
  std::string path;
  SkipReason reason = SkipReason::Unsupported;
};

struct Plan {
  Target kind = Target::Notion;
  std::string title;
  std::string intro;
  std::vector<PlannedFile> files;    // in sending order
  std::vector<SkippedFile> skipped;  // at most 1000
  std::uint64_t skipped_more = 0;    // skipped files beyond those listed
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, Target& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Media& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, SkipReason& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Action& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, PlannedFile& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, SkippedFile& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Plan& out);

void to_json(zelto_base::record::Json& j, const Target& t);
void to_json(zelto_base::record::Json& j, const Media& m);
void to_json(zelto_base::record::Json& j, const SkipReason& r);
void to_json(zelto_base::record::Json& j, const Action& a);
void to_json(zelto_base::record::Json& j, const PlannedFile& f);
void to_json(zelto_base::record::Json& j, const SkippedFile& s);
void to_json(zelto_base::record::Json& j, const Plan& p);

}  // namespace zelto_export
