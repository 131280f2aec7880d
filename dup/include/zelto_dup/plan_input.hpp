// What the user decided after a duplicate search: per group the copy to keep and the
// copies to set aside, the regenerable folders to set aside, and whether to leave links.
// Paths are not checked here; building the plan checks overlaps and re-verifies copies.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelto_dup {

enum class PickKind : std::uint8_t { Folder, File };

inline constexpr std::array<zelto_base::record::Variant<PickKind>, 2> kPickKinds{{
    {PickKind::Folder, "folder"},
    {PickKind::File, "file"},
}};

struct DupPick {
  PickKind kind = PickKind::Folder;
  std::string keep;
  std::vector<std::string> remove;
};

struct DupPlanInput {
  std::vector<DupPick> groups;
  std::vector<std::string> rebuildable;
  bool link = false;  // leave a link to the kept copy where each removed copy was
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, PickKind& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, DupPick& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, DupPlanInput& out);

void to_json(zelto_base::record::Json& j, const PickKind& k);
void to_json(zelto_base::record::Json& j, const DupPick& p);
void to_json(zelto_base::record::Json& j, const DupPlanInput& in);

}  // namespace zelto_dup
