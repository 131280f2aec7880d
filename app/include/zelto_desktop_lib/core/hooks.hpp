// Small operations of the MCP server, the scan cache and the tidy planner that are built
// with the shell: pure functions of their inputs, or one short step under one lock.
#pragma once

#include "zelto_desktop_lib/core/command.hpp"
#include "zelto_desktop_lib/core/guarded.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zelto_desktop_lib {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The value of the first header whose name equals `name` with ASCII letters folded.
std::optional<std::string> header_value(const Headers& headers, std::string_view name);

// Destinations already chosen in the plan being built; a/b and a/b/ are the same path.
class PlannedTargets {
 public:
  void insert(const std::filesystem::path& path);
  bool contains(const std::filesystem::path& path) const;
  bool empty() const { return set_.empty(); }

 private:
  std::unordered_set<std::string> set_;  // paths in their component form
};

// True when nothing is at the path (not even a broken link) and the plan does not
// already go there. A path whose metadata cannot be read counts as free.
bool is_free_target(const std::filesystem::path& path, const PlannedTargets& planned);

namespace mcp {

// The client name in a User-Agent value: the text before the first "/" or space.
std::string client_name_of(std::string_view user_agent);

// The client name recorded for an MCP session.
std::optional<std::string> session_client(const AppHandle& app, std::string_view session_id);

// The MCP server's shared status; the server adds the rest of its members.
struct ServerStatus {
  std::optional<std::string> last_error;
};

void set_error(Guarded<ServerStatus>& status, std::string text);

}  // namespace mcp

namespace cache {

struct TreeTime {
  std::string root_key;
  std::uint64_t time = 0;
};

// Which stored tree to give up: among the candidates (positions into `trees`), the oldest
// one nested in another candidate's root, else the oldest of all; ties go to the one
// listed first. None when there are no candidates.
std::optional<std::size_t> oldest_entry(const std::vector<TreeTime>& trees,
                                        const std::vector<std::size_t>& candidates);

}  // namespace cache

}  // namespace zelto_desktop_lib
