// A finding of the pre-flight check, as the preview shows it.
#pragma once

#include "zelto_fsops/path_json.hpp"

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_fsops::check {

enum class IssueKind : std::uint8_t {
  SourceMissing,
  DestinationExists,
  ProtectedPath,
  CloudSynced,
  InvalidName,
  InsufficientSpace,
  LinksUnsupported,
  InUse,
  LinkToNetwork,
  DestinationInsideSource,
  OutsideFolder,
};

inline constexpr std::array<zelto_base::record::Variant<IssueKind>, 11> kIssueKinds{{
    {IssueKind::SourceMissing, "source_missing"},
    {IssueKind::DestinationExists, "destination_exists"},
    {IssueKind::ProtectedPath, "protected_path"},
    {IssueKind::CloudSynced, "cloud_synced"},
    {IssueKind::InvalidName, "invalid_name"},
    {IssueKind::InsufficientSpace, "insufficient_space"},
    {IssueKind::LinksUnsupported, "links_unsupported"},
    {IssueKind::InUse, "in_use"},
    {IssueKind::LinkToNetwork, "link_to_network"},
    {IssueKind::DestinationInsideSource, "destination_inside_source"},
    {IssueKind::OutsideFolder, "outside_folder"},
}};

std::string_view issue_kind_name(IssueKind k);

struct Issue {
  std::uint64_t op_index = 0;
  IssueKind kind = IssueKind::SourceMissing;
  Path path;                      // written as display text, so writing never fails
  std::vector<std::string> apps;  // left out of the JSON when empty
};

// Only written: findings travel to the interface, never back.
void to_json(zelto_base::record::Json& j, const Issue& issue);

}  // namespace zelto_fsops::check
