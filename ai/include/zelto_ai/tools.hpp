// The planner's four read-only tools: what the model is told about them, the reading of
// their arguments, and the small helpers every call goes through. Tool results are JSON
// objects whose members stand in ascending byte order of their keys.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto_ai::tools {

// One tool as the model is told of it; `drives` has no parameters.
struct Spec {
  std::string_view name;
  std::string_view description;
  std::optional<nlohmann::json> parameters;  // a JSON-schema object
};

// find_dirs, folder_info, list_children, drives: always these four, in this order.
std::vector<Spec> specs();

// The filters of "find_dirs". Reading never fails: anything unusable is absent, or the
// default for `limit`.
struct FindDirs {
  std::optional<std::string> category;       // trimmed, ASCII lower case
  std::optional<std::string> name_contains;  // trimmed, case kept
  std::optional<std::uint64_t> min_bytes;
  std::optional<std::uint32_t> older_than_days;  // larger values saturate
  std::uint32_t limit = 20;                      // 1..50

  static FindDirs parse(const nlohmann::json& args);

  bool operator==(const FindDirs&) const = default;
};

// The folder a call's `path` argument names, with "{USER}" put back; or the text the model
// is answered with: a missing path, a ".." component, or a folder outside `root`.
std::expected<std::string, std::string> path_arg(const nlohmann::json& args, std::string_view user,
                                                 std::string_view root);

// The path trimmed of white space, without trailing "/" or "\" ("/" stays "/", "C:\" stays).
std::string path_key(std::string_view path);

// Whether `path` is `root` or lies below it; bytes compared exactly, "/" and "\" both
// separate, and a root ending in a separator holds everything that starts with it.
bool inside(std::string_view path, std::string_view root);

// The key of the folder's parent; none for a root or a bare name.
std::optional<std::string> parent_key(std::string_view path);

// `result` when its compact text fits `budget` bytes; else with `truncated` true and the
// list under `list_key` shortened from its end until it fits; else the error shape with
// the budget text.
nlohmann::json fit(nlohmann::json result, std::string_view list_key, std::size_t budget);

// {"error": text}: every failed call answers with this shape.
nlohmann::json error(std::string_view text);

// Whether a result is the error shape.
bool is_error(const nlohmann::json& result);

}  // namespace zelto_ai::tools
