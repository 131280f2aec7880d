/*
 * Holds what the model is told about the tools and cuts their results to size. specs lists names,
 * descriptions and argument schemas. error and is_error share one result shape, an object with an
 * "error" key, and fit falls back to it when even an emptied list is too large.
 */
#include "zelto_ai/tools.hpp"

#include "zelto_ai/wire.hpp"

#include <zelto_base/text.hpp>

namespace zelto_ai::tools {

namespace {

using nlohmann::json;

// The argument name and the placeholder must agree with path_arg, which looks up "path" and
// replaces {USER}.
json path_schema() {
  return {{"type", "object"},
          {"properties",
           {{"path",
             {{"type", "string"},
              {"description",
               "Folder path exactly as it appears in the input or in an earlier tool result, "
               "including the {USER} placeholder."}}}}},
          {"required", json::array({"path"})}};
}

json property(const char* type, const char* description) {
  return {{"type", type}, {"description", description}};
}

// There is no "required" list, so each filter may be left out. The keys and the 1 to 50 range are
// the ones FindDirs::parse reads and enforces; change them together.
json find_dirs_schema() {
  return {{"type", "object"},
          {"properties",
           {{"category",
             property("string",
                      "Purpose id as used in the input: work, game, dev, music, movie, video, "
                      "photo, cad, utility, system, or mixed / unclassified.")},
            {"name_contains", property("string", "Case-insensitive part of the folder name.")},
            {"min_bytes",
             property("integer", "Only folders whose whole size is at least this many bytes.")},
            {"older_than_days",
             property("integer", "Only folders not modified for at least this many days.")},
            {"limit", property("integer", "How many folders to return, 1 to 50. Default 20.")}}}};
}

constexpr std::string_view kTooLarge =
    "result too large for the remaining tool budget of this round; ask for fewer items";

}  // namespace

// drives takes no arguments and so carries no schema.
std::vector<Spec> specs() {
  return {
      {"find_dirs",
       "Search the folders this scan knows (the largest folders of each purpose, mixed folders "
       "and the scanned folder's direct subfolders). All filters are optional and combine. "
       "Returns the largest matches first with path, purpose, size, file count and "
       "last-modified date.",
       find_dirs_schema()},
      {"folder_info",
       "Details of one folder from this scan: whole size, size that belongs to its purpose, "
       "files, last-modified date, idle days, purpose, verdict state and the name clues "
       "(evidence) behind the purpose. Give the scanned folder itself for a summary of the scan.",
       path_schema()},
      {"list_children",
       "Subfolders of a folder that this scan knows, largest first. The scanned folder's direct "
       "subfolders are complete; deeper down only the largest folders are known.",
       path_schema()},
      {"drives",
       "Connected volumes: mount point, file system, kind, total and free bytes, and whether "
       "links (junctions / symlinks) can be created there.",
       std::nullopt},
  };
}

json error(std::string_view text) {
  return {{"error", text}};
}

bool is_error(const json& result) {
  return result.is_object() && result.contains("error");
}

// Drops items from the end of the list until the dumped result fits, so with the largest first the
// smallest go. result must be an object; one that fits at once is returned without the "truncated"
// mark.
json fit(json result, std::string_view list_key, std::size_t budget) {
  if (wire::dump(result).size() <= budget) return result;
  // Set before measuring again, because the mark itself takes bytes of the budget.
  result["truncated"] = true;
  while (true) {
    if (wire::dump(result).size() <= budget) return result;
    auto it = result.find(list_key);
    // Without a list, or with nothing left in it, dropping cannot help any more.
    if (it == result.end() || !it->is_array() || it->empty()) break;
    it->erase(it->size() - 1);
  }
  return error(kTooLarge);
}

}  // namespace zelto_ai::tools
