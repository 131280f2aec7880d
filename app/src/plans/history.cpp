#include "zelto_desktop_lib/plans/history.hpp"

#include "zelto_desktop_lib/hold/emptied.hpp"
#include "zelto_desktop_lib/plans/note_store.hpp"

#include <zelto_fsops/journal_scan.hpp>

#include <algorithm>
#include <map>

namespace zelto_desktop_lib {

namespace plans {

using zelto_base::record::Json;
using zelto_fsops::journal::Phase;

void to_json(Json& j, const HistoryItem& item) {
  j = Json::object();
  j["plan_id"] = item.plan_id;
  j["at"] = item.at;
  j["ops"] = item.ops;
  j["first"] = item.first;
  j["can_undo"] = item.can_undo;
  j["emptied"] = item.emptied;
  j["source"] = zelto_base::record::opt_json(item.source);
  j["client"] = zelto_base::record::opt_json(item.client);
  j["summary"] = zelto_base::record::opt_json(item.summary);
}

void to_json(Json& j, const StepRow& row) {
  j = Json::object();
  j["seq"] = row.seq;
  j["op"] = row.op;
  j["undone"] = row.undone;
}

void sort_history(std::vector<HistoryItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const HistoryItem& a, const HistoryItem& b) {
    if (a.at != b.at) return a.at > b.at;
    return a.plan_id > b.plan_id;
  });
}

namespace {

using zelto_fsops::journal::LineHead;

// A step while the history is gathered: what its lines said.
struct Step {
  bool done = false;
  Phase last = Phase::Begin;
};

struct PlanLines {
  std::uint64_t at = 0;
  std::map<std::uint64_t, Step> steps;
  std::uint64_t ops = 0;       // steps with a "done" line
  std::uint64_t undoable = 0;  // steps whose last line is "done"
  // The first line of the done step with the lowest number so far: the plan's "first".
  std::optional<std::uint64_t> first_seq;
  std::string first_line;
  // First lines of steps not done yet that may still come first.
  std::map<std::uint64_t, std::string> waiting;
};

using ByPlan = std::map<std::string, PlanLines, std::less<>>;

void take(PlanLines& plan, const LineHead& line) {
  plan.at = std::max(plan.at, line.at);
  auto [it, fresh] = plan.steps.try_emplace(line.seq);
  Step& step = it->second;
  // Steps run in order, so once a step is done the later ones cannot come first: their
  // lines are not kept.
  const bool may_be_first = !plan.first_seq || line.seq < *plan.first_seq;
  if (fresh && line.phase != Phase::Done && may_be_first) plan.waiting.emplace(line.seq, line.text);
  if (line.phase == Phase::Done && !step.done) {
    step.done = true;
    plan.ops += 1;
    auto kept = plan.waiting.find(line.seq);
    if (may_be_first) {
      plan.first_seq = line.seq;
      plan.first_line =
          kept == plan.waiting.end() ? std::string(line.text) : std::move(kept->second);
    }
    if (kept != plan.waiting.end()) plan.waiting.erase(kept);
  }
  if (step.last == Phase::Done && line.phase != Phase::Done) plan.undoable -= 1;
  if (step.last != Phase::Done && line.phase == Phase::Done) plan.undoable += 1;
  step.last = line.phase;
}

// The journal read once, keeping a line or two per plan rather than the whole file.
std::expected<ByPlan, zelto_fsops::Error> group(const zelto_fsops::journal::Journal& journal) {
  ByPlan by_plan;
  PlanLines* current = nullptr;  // lines of one plan mostly follow each other
  std::string_view current_id;
  auto read = zelto_fsops::journal::scan_journal(journal, [&](const LineHead& line) {
    if (current == nullptr || line.plan_id != current_id) {
      auto it = by_plan.find(line.plan_id);
      if (it == by_plan.end()) it = by_plan.emplace(std::string(line.plan_id), PlanLines{}).first;
      current = &it->second;
      current_id = it->first;
    }
    take(*current, line);
  });
  if (!read) return std::unexpected(read.error());
  return by_plan;
}

OpView view_of_line(std::string_view text, std::uint64_t index) {
  auto line = zelto_fsops::journal::decode_line(text);
  return line ? op_view(index, line->op, 0) : OpView{};
}

}  // namespace

std::expected<std::vector<HistoryItem>, zelto_fsops::Error> history(
    const zelto_fsops::journal::Journal& journal, std::size_t limit) {
  auto by_plan = group(journal);
  if (!by_plan) return std::unexpected(by_plan.error());
  std::vector<HistoryItem> items;
  for (const auto& [id, plan] : *by_plan) {
    if (!plan.first_seq) continue;  // only begun, interrupted or rolled back
    HistoryItem item;
    item.plan_id = id;
    item.at = plan.at;
    item.ops = plan.ops;
    // A step can be undone while its last line is "done", also after an undo and a second
    // run under the same identifier.
    item.can_undo = plan.undoable > 0;
    items.push_back(std::move(item));
  }
  sort_history(items);
  if (items.size() > limit) items.resize(limit);
  for (auto& item : items)
    item.first = view_of_line(by_plan->find(item.plan_id)->second.first_line, 0);
  return items;
}

void complete(std::vector<HistoryItem>& items, const std::set<std::string>& emptied,
              const Notes& notes) {
  for (auto& item : items) {
    if (emptied.contains(item.plan_id)) {
      item.can_undo = false;
      item.emptied = true;
    }
    auto note = notes.find(item.plan_id);
    if (note == notes.end()) continue;
    item.source = note->second.source;
    item.client = note->second.client;
    if (!note->second.summary.empty()) item.summary = note->second.summary;
  }
}

std::expected<std::vector<StepRow>, zelto_fsops::Error> history_steps(
    const zelto_fsops::journal::Journal& journal, std::string_view plan_id) {
  // Each step's first "done" line, and the phase of its last line (the undoable rule).
  std::map<std::uint64_t, std::string> done_lines;
  std::map<std::uint64_t, Phase> last;
  auto read = zelto_fsops::journal::scan_journal(journal, [&](const LineHead& line) {
    if (line.plan_id != plan_id) return;
    last[line.seq] = line.phase;
    if (line.phase == Phase::Done) done_lines.try_emplace(line.seq, line.text);
  });
  if (!read) return std::unexpected(read.error());
  std::vector<StepRow> rows;
  for (const auto& [seq, text] : done_lines) {
    rows.push_back({seq, view_of_line(text, seq), last[seq] != Phase::Done});
  }
  sort_ops_by_seq(rows);
  return rows;
}

}  // namespace plans

namespace {

// The state's journal; its folder is made when missing.
std::expected<zelto_fsops::journal::Journal, ApiError> journal_of(const AppState& state) {
  auto journal = zelto_fsops::journal::Journal::in_folder(state.data_dir() / "journal");
  if (!journal) return std::unexpected(ApiError::generic(journal.error().message));
  return std::move(*journal);
}

}  // namespace

std::expected<std::vector<plans::HistoryItem>, ApiError> history_items(const AppState& state,
                                                                       std::size_t limit) {
  auto journal = journal_of(state);
  if (!journal) return std::unexpected(journal.error());
  auto items = plans::history(*journal, limit);
  if (!items) return std::unexpected(ApiError::generic(items.error().message));
  plans::complete(*items, hold::load_emptied(state.data_dir()),
                  plans::load_notes(state.data_dir()));
  return std::move(*items);
}

std::expected<std::vector<plans::StepRow>, ApiError> history_ops(const AppState& state,
                                                                 std::string_view plan_id) {
  auto journal = journal_of(state);
  if (!journal) return std::unexpected(journal.error());
  auto rows = plans::history_steps(*journal, plan_id);
  if (!rows) return std::unexpected(ApiError::generic(rows.error().message));
  return std::move(*rows);
}

void sort_ops_by_seq(std::vector<plans::StepRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const plans::StepRow& a, const plans::StepRow& b) { return a.seq < b.seq; });
}

}  // namespace zelto_desktop_lib
