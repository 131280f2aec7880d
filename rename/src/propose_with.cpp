// The rename preview's side of proposing: reading fields, adding the AI's values, and
// turning the proposals into plan operations.
#include "paths.hpp"
#include "zelto_rename/propose.hpp"
#include "zelto_rename/read.hpp"

#include <zelto_base/path_text.hpp>

#include <unordered_map>

namespace zelto_rename::propose {

namespace {

// Gives both sides of the lookup in propose_with one spelling. A leading "/" component gets no
// second slash, so "/", "a", "b" become "/a/b".
std::string normal_path(std::string_view path) {
  std::string out;
  for (auto c : paths::components(path)) {
    if (!out.empty() && out != "/") out += '/';
    out += c;
  }
  return out;
}

}  // namespace

// A plain name is stored twice: under "ai:" in any case, and under its own name only if the file
// has no such field yet. A value read from the file therefore wins for "{subject}", while
// "{ai:subject}" still reaches the AI's.
void merge_ai_values(Fields& fields, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    if (name.starts_with("ai:")) {
      fields.set(name, value);
      continue;
    }
    fields.set("ai:" + name, value);
    if (!fields.has(name)) fields.set(name, value);
  }
}

std::vector<Proposal> propose_with(const template_::Template& rule,
                                   const std::vector<std::string>& paths_in, const AiValues& ai,
                                   std::int32_t utc_offset) {
  // The AI naming command keys its values by file name, other callers by path: a path
  // match wins, a name match serves otherwise.
  std::unordered_map<std::string, const std::map<std::string, std::string>*> by_path;
  // The map borrows pointers into the caller's values. If two keys normalize to one path, emplace
  // keeps the first.
  for (const auto& [key, values] : ai) by_path.emplace(normal_path(key), &values);

  const auto wanted = rule.fields();
  std::vector<Item> items;
  items.reserve(paths_in.size());
  for (const auto& path : paths_in) {
    Item item{path, read::read_fields(path, utc_offset, wanted)};
    const std::map<std::string, std::string>* values = nullptr;
    if (auto it = by_path.find(normal_path(path)); it != by_path.end()) {
      values = it->second;
    } else if (auto named = ai.find(std::string(paths::file_name(path))); named != ai.end()) {
      values = &named->second;
    }
    if (values != nullptr) merge_ai_values(item.fields, *values);
    items.push_back(std::move(item));
  }
  return propose_fields(std::move(items), rule, ProposeOptions{});
}

// Keeps the order of the proposals and drops those that are unchanged or have a problem.
std::vector<zelto_fsops::Op> to_move_ops(const std::vector<Proposal>& proposals) {
  std::vector<zelto_fsops::Op> ops;
  for (const auto& p : proposals) {
    if (!p.changed || p.problem) continue;
    const auto new_name = paths::file_name(p.target);
    // A target whose last component is not an ordinary name in valid UTF-8 gets no operation, and
    // nothing reports it here.
    if (new_name.empty() || !zelto_base::path_text::is_utf8(new_name)) continue;
    // Within one folder a Rename with just the new name is enough; a change of folder needs a move
    // with the full target path.
    if (paths::same(paths::parent(p.source), paths::parent(p.target))) {
      ops.emplace_back(zelto_fsops::Rename{p.source, std::string(new_name)});
    } else {
      ops.emplace_back(zelto_fsops::Relocate{zelto_fsops::Mode::Move, p.source, p.target});
    }
  }
  return ops;
}

}  // namespace zelto_rename::propose
