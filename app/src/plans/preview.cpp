/*
 * Builds a plan for the user to look at before it is run: its operations, their sizes and the
 * issues found by the checks. A relocation or a rename becomes a plan with a single operation,
 * while ai_plan_view takes a finished plan and finds the sizes itself. All three end in view_of,
 * which adds up the sizes and runs the checks. The commands read their arguments first and leave
 * the preview to blocking work.
 */
#include "zelto_desktop_lib/plans/preview.hpp"

#include "zelto_desktop_lib/core/path_parts.hpp"
#include "zelto_desktop_lib/core/progress.hpp"
#include "zelto_desktop_lib/view/size_of.hpp"

#include <zelto_base/path_parts.hpp>
#include <zelto_fsops/check/check.hpp>

namespace zelto_desktop_lib {

namespace plans {

using zelto_fsops::Op;

namespace {

// sizes must hold one entry for each operation, in the same order, because both are read by the
// same index.
PlanView view_of(const AppState& state, zelto_fsops::Plan plan,
                 const std::vector<std::uint64_t>& sizes) {
  PlanView v;
  for (std::size_t i = 0; i < plan.ops.size(); ++i) {
    v.ops.push_back(op_view(i, plan.ops[i], sizes[i]));
    v.total_bytes += sizes[i];
  }
  v.issues = check_plan(state, plan.ops);
  // Moved last, since the loop and the check above still read plan.ops.
  v.plan = std::move(plan);
  return v;
}

Outcome reply_with(const PlanView& view) {
  auto j = write_json(view);
  if (!j) return fail(ApiError::generic(j.error()));
  return reply(*j);
}

}  // namespace

// The data folder of the state goes along with every check. stay_inside is passed on as given;
// view_of sets none.
std::vector<zelto_fsops::check::Issue> check_plan(
    const AppState& state, const std::vector<Op>& ops,
    std::optional<std::filesystem::path> stay_inside) {
  return zelto_fsops::check::check_ops(ops, {{state.data_dir()}, std::move(stay_inside)});
}

std::expected<PlanView, ApiError> preview_relocate(AppState& state, const std::string& src,
                                                   const std::string& dst_dir,
                                                   zelto_fsops::Mode mode) {
  // The source keeps its name in the new folder, so "/a/x.txt" moved to "/b" aims at "/b/x.txt". A
  // path with no file name cannot be placed there and is reported as a missing source.
  const auto name = zelto_base::path_parts::file_name(src);
  if (!name) return std::unexpected(ApiError{"issue-source-missing", src});
  const Op op = zelto_fsops::Relocate{mode, src, zelto_base::path_parts::join(dst_dir, *name)};
  const std::uint64_t bytes = state.size_of(src);
  return view_of(state, {state.new_plan_id(), "", {op}}, {bytes});
}

// The new name is trimmed before it enters the plan, so the checks see the trimmed name. A rename
// counts as 0 bytes.
PlanView preview_rename(AppState& state, const std::string& src, const std::string& new_name) {
  const Op op = zelto_fsops::Rename{src, std::string(path_parts::trim_white_space(new_name))};
  return view_of(state, {state.new_plan_id(), "", {op}}, {0});
}

void add_preview_commands(CommandTable& table) {
  table.add(
      blocking_command("preview_relocate", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        auto src = args.req<std::string>("src");
        if (!src) return std::unexpected(src.error());
        auto dst_dir = args.req<std::string>("dstDir");
        if (!dst_dir) return std::unexpected(dst_dir.error());
        auto mode = args.req<zelto_fsops::Mode>("mode");
        if (!mode) return std::unexpected(mode.error());
        // The work holds its own copies of the arguments, since it may run after args is gone.
        return BlockingWork(
            [state = *state, src = *src, dst_dir = *dst_dir, mode = *mode]() -> Outcome {
              auto view = preview_relocate(*state, src, dst_dir, mode);
              if (!view) return fail(view.error());
              return reply_with(*view);
            });
      }));
  table.add(
      blocking_command("preview_rename", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        auto src = args.req<std::string>("src");
        if (!src) return std::unexpected(src.error());
        auto new_name = args.req<std::string>("newName");
        if (!new_name) return std::unexpected(new_name.error());
        return BlockingWork([state = *state, src = *src, new_name = *new_name]() -> Outcome {
          return reply_with(preview_rename(*state, src, new_name));
        });
      }));
}

}  // namespace plans

plans::PlanView ai_plan_view(zelto_fsops::Plan plan, const view::ScanView* scope, AppState& state,
                             const progress::AppSlot& slot) {
  // Progress is announced only for two or more operations.
  if (plan.ops.size() >= 2) progress::emit("check", 0, plan.ops.size(), "", slot);
  std::vector<std::uint64_t> sizes;
  for (const auto& op : plan.ops) {
    if (std::holds_alternative<zelto_fsops::Rename>(op)) {
      // The 0 is still pushed, because leaving it out would shift the sizes of all later
      // operations in view_of.
      sizes.push_back(0);
      continue;
    }
    const auto& src = zelto_fsops::source(op);
    std::optional<std::uint64_t> known;
    if (scope != nullptr) known = view::size_of(*scope, src);
    // A size known from the scan is used even when it is 0; the state is asked only when there is
    // no scan or the scan does not know the path.
    sizes.push_back(known ? *known : state.size_of(src));
  }
  return plans::view_of(state, std::move(plan), sizes);
}

}  // namespace zelto_desktop_lib
