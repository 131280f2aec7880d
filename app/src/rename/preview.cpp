/*
 * Builds the reply for a rename preview: which files of a folder would get which new names, with
 * the checks on that plan and the problems found. rename_preview picks a rule, parses it, lists
 * the folder, proposes names and turns them into move operations, which become a plan view only if
 * there are any. Nothing is renamed here. The command at the end validates its arguments first and
 * leaves the slow part to blocking work.
 */
#include "zelto_desktop_lib/rename/preview.hpp"

#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/browse/order.hpp"
#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"
#include "zelto_desktop_lib/plans/records.hpp"
#include "zelto_desktop_lib/rename/problem.hpp"

#include <zelto_affinity/text.hpp>
#include <zelto_base/path_parts.hpp>
#include <zelto_base/path_text.hpp>
#include <zelto_rename/preset.hpp>
#include <zelto_rename/template.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace zelto_desktop_lib::renaming {

namespace {

using zelto_rename::template_::Template;
using zelto_rename::template_::TemplateError;

// 14 hours in either direction. An offset of 900 is cut to 840 and so reaches the proposals as
// 50400 seconds.
constexpr std::int32_t kMostOffsetMinutes = 840;
// U+FFFD in UTF-8, the character that lossy conversion puts in place of bytes it cannot decode.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The files of the whole folder in name order: lower-cased as the listing sorts, names
// that differ only in case by their bytes, so numbering and the plan are the same on
// every run. A name that is not UTF-8 reached us as lossy text that may name another file
// or none, so such a file is left out rather than acted on through that text.
std::vector<std::string> files_of(const std::vector<browse::Entry>& entries) {
  struct Keyed {
    std::string lower;
    const browse::Entry* entry;
  };
  std::vector<Keyed> files;
  for (const auto& e : entries) {
    if (e.is_dir) continue;
    // The character can also be a genuine part of a name. lstat decides: if the path exists and is
    // not a folder, the file stays in the list.
    if (e.name.find(kReplacement) != std::string::npos) {
      struct stat st {};
      if (::lstat(e.path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "zelto: rename preview leaves out a name that is not UTF-8: %s\n",
                     e.path.c_str());
        continue;
      }
    }
    // Holds a pointer into entries, which is not changed while files is in use.
    files.push_back({browse::lower_name(e.name), &e});
  }
  std::sort(files.begin(), files.end(), [](const Keyed& a, const Keyed& b) {
    if (a.lower != b.lower) return a.lower < b.lower;
    return a.entry->path < b.entry->path;
  });
  std::vector<std::string> out;
  out.reserve(files.size());
  for (const auto& f : files) {
    // Two lossy names can give one path; that path names one file.
    if (!out.empty() && out.back() == f.entry->path) continue;
    out.push_back(f.entry->path);
  }
  return out;
}

std::string file_name_text(std::string_view path) {
  // A path without a file name gives an empty text.
  return zelto_base::path_text::lossy(zelto_base::path_parts::file_name(path).value_or(""));
}

nlohmann::ordered_json presets_json() {
  auto out = nlohmann::ordered_json::array();
  for (const auto& p : zelto_rename::preset::kWorkPresets) {
    nlohmann::ordered_json j;
    j["id"] = std::string(p.id);
    j["template"] = std::string(p.rule);
    j["example"] = std::string(p.example);
    j["source"] = std::string(p.source);
    out.push_back(std::move(j));
  }
  return out;
}

nlohmann::ordered_json matching_preset(std::string_view trimmed) {
  for (const auto& p : zelto_rename::preset::kWorkPresets) {
    // Compares the exact rule text, so a preset that was edited in any way no longer matches and
    // the reply carries null.
    if (p.rule == trimmed) return std::string(p.id);
  }
  return nullptr;
}

}  // namespace

// Positions count from the rule as typed, leading white space included, though the
// rule is read without it.
ApiError bad_template(TemplateError e, std::string_view typed, std::string_view trimmed) {
  // These two kinds keep their position as it is.
  if (e.kind != TemplateError::Kind::empty && e.kind != TemplateError::Kind::unknown_format) {
    // trimmed must be a view into typed: the pointer difference is the length of the leading white
    // space.
    const auto lead = typed.substr(0, static_cast<std::size_t>(trimmed.data() - typed.data()));
    // Shifted by characters, not bytes: with two leading spaces, an error at 1 is reported at 3.
    e.at += zelto_affinity::text::chars(lead).size();
  }
  return {"rename-bad-template", e.message()};
}

std::optional<std::string> choose_rule(const PreviewArgs& args) {
  // A typed rule wins, but one of white space alone counts as not given. Next comes a known work
  // preset, and last the default of the category; an unknown preset id falls through to that
  // default.
  if (args.rule && !path_parts::trim_white_space(*args.rule).empty()) return *args.rule;
  if (args.category == "work" && args.preset) {
    if (auto rule = zelto_rename::preset::work_preset(*args.preset)) return std::string(*rule);
  }
  return zelto_rename::preset::default_rule(args.category);
}

std::expected<nlohmann::ordered_json, ApiError> rename_preview(AppState& state,
                                                               const PreviewArgs& args) {
  const auto chosen = choose_rule(args);
  if (!chosen) return std::unexpected(ApiError{"rename-no-template", args.category});
  // Views into chosen, which therefore has to stay alive and unchanged to the end of the function.
  const auto trimmed = path_parts::trim_white_space(*chosen);
  auto rule = Template::parse(trimmed);
  if (!rule) return std::unexpected(bad_template(rule.error(), *chosen, trimmed));

  auto listed = browse::list_all(args.folder);
  if (!listed) return std::unexpected(ApiError::io("scan-failed", listed.error()));
  const auto files = files_of(*listed);

  // Clamped before the multiplication, so an extreme argument cannot overflow the 32-bit seconds.
  const auto minutes = std::clamp(args.utc_offset_minutes, -kMostOffsetMinutes, kMostOffsetMinutes);
  const auto proposals = zelto_rename::propose::propose_with(*rule, files, args.ai, minutes * 60);
  auto ops = zelto_rename::propose::to_move_ops(proposals);

  std::optional<plans::PlanView> view;
  // With nothing to rename no plan id is drawn, and preview_json receives an empty view.
  if (!ops.empty()) {
    plans::PlanView v;
    v.plan.plan_id = state.new_plan_id();
    if (ops.size() >= 2) progress::emit("check", 0, ops.size(), "");
    for (std::size_t i = 0; i < ops.size(); ++i) {
      v.ops.push_back(plans::op_view(i, ops[i], 0));
      v.total_bytes += v.ops.back().bytes;
    }
    // A link inside the folder must not carry its files out of it.
    v.issues = plans::check_plan(state, ops, std::filesystem::path(args.folder));
    v.plan.ops = std::move(ops);
    view = std::move(v);
  }
  auto preview = plans::preview_json(view);
  if (!preview) return std::unexpected(ApiError::generic(preview.error()));

  std::uint64_t unchanged = 0;
  auto problems = nlohmann::ordered_json::array();
  for (const auto& p : proposals) {
    // A file with a problem is reported once as such and not counted as unchanged as well. Files
    // that do change appear only in the preview.
    if (p.problem) {
      problems.push_back(RenameProblem::of(file_name_text(p.source), *p.problem));
    } else if (!p.changed) {
      ++unchanged;
    }
  }
  const bool work = args.category == "work";
  nlohmann::ordered_json reply;
  // The rule goes back as chosen, white space included, whereas the preset is matched on the
  // trimmed text.
  reply["template"] = *chosen;
  reply["preview"] = std::move(*preview);
  reply["unchanged"] = unchanged;
  reply["problems"] = std::move(problems);
  reply["presets"] = work ? presets_json() : nlohmann::ordered_json::array();
  reply["preset"] = work ? matching_preset(trimmed) : nullptr;
  return reply;
}

void add_rename_commands(CommandTable& table) {
  // Arguments are read one at a time and the first bad one ends the call, before any folder is
  // touched.
  table.add(blocking_command("rename_preview", [](Args& a) -> std::expected<BlockingWork, Failure> {
    auto state = a.state<AppState>();
    if (!state) return std::unexpected(state.error());
    PreviewArgs args;
    auto folder = a.req<std::string>("folder");
    if (!folder) return std::unexpected(folder.error());
    auto category = a.req<std::string>("category");
    if (!category) return std::unexpected(category.error());
    auto rule = a.opt<std::string>("template");
    if (!rule) return std::unexpected(rule.error());
    auto preset = a.opt<std::string>("preset");
    if (!preset) return std::unexpected(preset.error());
    auto offset = a.opt<std::int32_t>("utcOffset");
    if (!offset) return std::unexpected(offset.error());
    auto ai = a.opt<zelto_rename::propose::AiValues>("aiValues");
    if (!ai) return std::unexpected(ai.error());
    args.folder = std::move(*folder);
    args.category = std::move(*category);
    args.rule = std::move(*rule);
    args.preset = std::move(*preset);
    // Without an offset the times are read as UTC.
    args.utc_offset_minutes = offset->value_or(0);
    args.ai = ai->value_or(zelto_rename::propose::AiValues{});
    // The work may run after this handler has returned, so it owns its arguments and does not
    // refer to a.
    return [state = *state, args = std::move(args)]() -> Outcome {
      auto r = rename_preview(*state, args);
      if (!r) return fail(std::move(r.error()));
      return reply(*r);
    };
  }));
}

}  // namespace zelto_desktop_lib::renaming
