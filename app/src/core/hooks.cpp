/*
 * Gathers small decisions that other modules call on: header lookup, free target names, MCP
 * session names and the choice of a cache entry. They are independent of each other, apart from
 * the shared path form behind PlannedTargets. Most work only on their arguments; is_free_target
 * also asks the disk, and session_client reads the application state under its lock.
 */
#include "zelto_desktop_lib/core/hooks.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"

#include <zelto_base/path_text.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace zelto_desktop_lib {

namespace {

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string component_form(const std::filesystem::path& path) {
  std::string out;
  for (const auto part : path_parts::components(path.native())) {
    // No slash is added after the root, so the parts /, a and b give /a/b and not //a/b.
    if (!out.empty() && out != "/") out += '/';
    out += part;
  }
  return out;
}

}  // namespace

std::optional<std::string> header_value(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // Equal length is also what keeps the index into name within range below.
    if (key.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i)
      same = ascii_lower(key[i]) == ascii_lower(name[i]);
    if (same) return value;
  }
  return std::nullopt;
}

// Insert and contains use the same form, so two spellings with equal components count as one
// target. The comparison is on text alone; links are not resolved.
void PlannedTargets::insert(const std::filesystem::path& path) {
  set_.insert(component_form(path));
}

bool PlannedTargets::contains(const std::filesystem::path& path) const {
  return set_.contains(component_form(path));
}

bool is_free_target(const std::filesystem::path& path, const PlannedTargets& planned) {
  struct stat st {};
  // lstat does not follow links, so a link whose target is gone still occupies its name.
  if (::lstat(path.c_str(), &st) == 0) return false;
  if (planned.empty()) return true;
  return !planned.contains(path);
}

namespace mcp {

std::string client_name_of(std::string_view user_agent) {
  // An agent text of tool/1.2 gives tool. Without a slash or space the search finds nothing and
  // the whole text is kept.
  return std::string(user_agent.substr(0, user_agent.find_first_of("/ ")));
}

std::optional<std::string> session_client(const AppHandle& app, std::string_view session_id) {
  auto state = app.registry.get<AppState>();
  if (!state) {
    // Start-up registers the state before anything can ask; reaching here is a fault.
    std::fputs("zelto: the application state is not registered\n", stderr);
    std::abort();
  }
  auto sessions = state->mcp_sessions.lock();
  if (sessions.broken()) return std::nullopt;
  auto it = sessions->find(std::string(session_id));
  if (it == sessions->end()) return std::nullopt;
  return it->second;
}

void set_error(Guarded<ServerStatus>& status, std::string text) {
  auto s = status.lock();  // a broken lock does not stop it
  s->last_error = std::move(text);
}

}  // namespace mcp

namespace cache {

// Returns an index into trees, or none if no candidate is in range. A tree inside another
// candidate's tree goes first, even if others are older: with /home at time 5, /home/a at 9 and
// /srv at 1, the result is /home/a. Without nesting it would be /srv. On equal times the earlier
// candidate stays.
std::optional<std::size_t> oldest_entry(const std::vector<TreeTime>& trees,
                                        const std::vector<std::size_t>& candidates) {
  using zelto_base::path_text::under;
  auto nested = [&](std::size_t c) {
    for (const std::size_t other : candidates) {
      if (other >= trees.size()) continue;
      const auto& a = trees[c].root_key;
      const auto& b = trees[other].root_key;
      // The candidate meets itself in this loop; without the inequality it could count as nested
      // in itself.
      if (a != b && under(a, b)) return true;
    }
    return false;
  };
  std::optional<std::size_t> oldest_nested;
  std::optional<std::size_t> oldest;
  for (const std::size_t c : candidates) {
    if (c >= trees.size()) continue;
    if (!oldest || trees[c].time < trees[*oldest].time) oldest = c;
    if (nested(c) && (!oldest_nested || trees[c].time < trees[*oldest_nested].time))
      oldest_nested = c;
  }
  return oldest_nested ? oldest_nested : oldest;
}

}  // namespace cache

}  // namespace zelto_desktop_lib
