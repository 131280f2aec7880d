#include "zelto_desktop_lib/dup/plan.hpp"

#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"
#include "zelto_desktop_lib/core/event_payloads.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/dup/find.hpp"
#include "zelto_desktop_lib/dup/hold_targets.hpp"
#include "zelto_desktop_lib/plans/preview.hpp"

#include <zelto_dup/compare.hpp>
#include <zelto_dup/digest.hpp>
#include <zelto_dup/verify.hpp>
#include <zelto_i18n/i18n.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zelto_desktop_lib {

namespace dup {

namespace {

using zelto_dup::Error;
using zelto_dup::PickKind;
namespace blake3 = zelto_base::blake3;

// Either path lies at or inside the other, by key.
bool overlap(std::string_view a, std::string_view b) {
  const std::string ka = cache::key(a);
  const std::string kb = cache::key(b);
  return cache::under(ka, kb) || cache::under(kb, ka);
}

std::optional<std::string> canonical(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A kept copy must stay clear of everything the plan sets aside, not only of its own
// pick's removals: two picks can name each other's copies, and a rebuildable folder can
// hold a kept copy. Compared by key and, where both resolve, by canonical path.
std::expected<void, ApiError> check_keeps(const zelto_dup::DupPlanInput& input) {
  std::vector<std::string> away;
  for (const auto& pick : input.groups)
    away.insert(away.end(), pick.remove.begin(), pick.remove.end());
  away.insert(away.end(), input.rebuildable.begin(), input.rebuildable.end());
  std::vector<std::string> away_real;
  for (const auto& p : away) {
    if (auto real = canonical(p)) away_real.push_back(std::move(*real));
  }
  for (const auto& pick : input.groups) {
    if (pick.remove.empty()) continue;
    bool clash = !apart(pick.keep, away);
    if (!clash) {
      if (auto real = canonical(pick.keep)) clash = !apart(*real, away_real);
    }
    if (clash) return std::unexpected(ApiError{"dup-overlap", pick.keep});
  }
  return {};
}

struct FileId {
  dev_t dev;
  ino_t ino;
};

std::optional<FileId> file_id(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

bool same_file(const std::string& path, FileId id) {
  const auto other = file_id(path);
  return other && other->dev == id.dev && other->ino == id.ino;
}

struct Candidate {
  std::string path;
  std::uint64_t bytes = 0;
  std::optional<blake3::Digest> digest;
};

std::expected<blake3::Digest, Error> digest_of(PickKind kind, const std::string& path,
                                               blake3::FileHasher& hasher, VerifyProgress& progress,
                                               bool exact_names) {
  if (kind == PickKind::Folder) return content_digest(path, hasher, progress, exact_names);
  auto d = zelto_dup::digest::full(
      path,
      [&](std::uint64_t n) -> std::expected<void, Error> {
        if (progress.verify_progress(n)) return std::unexpected(Error::cancelled());
        return {};
      },
      &hasher);
  if (!d) return std::unexpected(d.error());
  return d->hash;
}

// The plan-wide state of one build.
struct Build {
  std::vector<std::string> verified;                  // removal paths, in the order found
  std::unordered_map<std::string, std::string> kept;  // removal path -> kept path
  std::uint64_t skipped = 0;
  std::uint64_t differ = 0;  // of those skipped: copies that did not verify against theirs
};

// Verifies one pick; only a cancel ends the build.
std::expected<void, Error> verify_pick(const zelto_dup::DupPick& pick, bool link,
                                       VerifyProgress& progress, Build& build) {
  const std::vector<std::string> remove = pick.remove;
  if (remove.empty()) return {};
  const platform::IdleIoGuard idle;
  // Made under the guard, so its threads read at idle priority too.
  blake3::FileHasher hasher;
  const bool is_file = pick.kind == PickKind::File;

  // The kept copy first, then the removals; a path met again in this pick is the same
  // copy and is looked at once.
  std::vector<Candidate> paths;
  std::vector<std::string> seen_real;
  std::vector<std::string> seen_given;
  std::uint64_t total = 0;
  std::vector<const std::string*> order{&pick.keep};
  for (const auto& r : remove) order.push_back(&r);
  std::optional<std::size_t> keep_at;
  std::vector<std::optional<std::size_t>> slot_of(order.size());
  const std::optional<FileId> keep_id = file_id(pick.keep);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::string& p = *order[i];
    if (i > 0 && std::find(seen_given.begin(), seen_given.end(), p) != seen_given.end()) {
      slot_of[i] = SIZE_MAX;  // a repeat, planned once
      continue;
    }
    seen_given.push_back(p);
    if (!p.starts_with('/')) continue;
    const auto bytes = zelto_dup::verify::size_of(is_file, p);
    const auto real = canonical(p);
    if (!bytes || !real) continue;
    if (i > 0 && is_file && keep_id && same_file(p, *keep_id)) {
      slot_of[i] = SIZE_MAX;  // another name of the kept file: nothing to set aside
      continue;
    }
    if (std::find(seen_real.begin(), seen_real.end(), *real) != seen_real.end()) continue;
    seen_real.push_back(*real);
    slot_of[i] = paths.size();
    if (i == 0) keep_at = paths.size();
    paths.push_back({p, *bytes, std::nullopt});
    total += *bytes;
  }

  if (progress.start(total)) return std::unexpected(Error::cancelled());
  // Without a readable kept copy nothing can be verified against it.
  if (keep_at) {
    for (auto& c : paths) {
      auto d = digest_of(pick.kind, c.path, hasher, progress, link && !is_file);
      if (!d) {
        if (d.error().is_cancel()) return std::unexpected(d.error());
        continue;
      }
      c.digest = *d;
    }
  }
  std::optional<blake3::Digest> keep_digest;
  if (keep_at) keep_digest = paths[*keep_at].digest;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (slot_of[i] == SIZE_MAX) continue;
    const std::string& p = *order[i];
    const bool same = slot_of[i] && keep_digest && paths[*slot_of[i]].digest == keep_digest;
    if (!same) {
      ++build.skipped;
      ++build.differ;
      continue;
    }
    // Named by an earlier pick as well: planned once, against the first kept copy.
    if (build.kept.emplace(p, pick.keep).second) build.verified.push_back(p);
  }
  return {};
}

// What lies inside another path set aside goes with it and gets no move of its own; of
// two equal paths the first stays. `also` are paths set aside besides, whose insides are
// left out too (but not the same path).
std::vector<std::string> outermost(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& also) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string k = cache::key(paths[i]);
    bool inner = false;
    for (std::size_t j = 0; j < paths.size() && !inner; ++j) {
      if (j == i) continue;
      const std::string o = cache::key(paths[j]);
      inner = (k == o) ? j < i : cache::under(k, o);
    }
    for (const auto& a : also) {
      if (inner) break;
      const std::string o = cache::key(a);
      inner = k != o && cache::under(k, o);
    }
    if (!inner) out.push_back(paths[i]);
  }
  return out;
}

std::vector<zelto_fsops::Path> as_paths(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

}  // namespace

bool apart(std::string_view path, const std::vector<std::string>& others) {
  for (const auto& o : others) {
    if (overlap(path, o)) return false;
  }
  return true;
}

zelto_fsops::Op as_link(const zelto_fsops::Op& op,
                        const std::unordered_map<std::string, std::string>& kept) {
  const auto* move = std::get_if<zelto_fsops::Relocate>(&op);
  if (move == nullptr) return op;
  const auto it = kept.find(move->src.native());
  if (it == kept.end()) return op;
  return zelto_fsops::ReplaceWithLink{move->src, move->dst, it->second};
}

std::string date_stamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(now);
  if (secs.time_since_epoch().count() < 0) return "1970-01-01-0";
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u-%lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>((secs - day).count()));
  return buf;
}

std::expected<blake3::Digest, Error> content_digest(const std::string& path,
                                                    blake3::FileHasher& hasher,
                                                    VerifyProgress& progress, bool exact_names) {
  auto content = zelto_dup::compare::folder_content(
      path,
      [&](const std::string& file) -> std::expected<zelto_dup::digest::FileDigest, Error> {
        return zelto_dup::digest::full(
            file,
            [&](std::uint64_t n) -> std::expected<void, Error> {
              if (progress.verify_progress(n)) return std::unexpected(Error::cancelled());
              return {};
            },
            &hasher);
      },
      exact_names);
  if (!content) return std::unexpected(content.error());
  if (content->files == 0) return std::unexpected(Error::invalid("파일이 없는 폴더다"));
  return content->digest;
}

std::expected<PlanReply, ApiError> build_plan(AppState& state, const AppHandle& app,
                                              const zelto_dup::DupPlanInput& input,
                                              zelto_i18n::Locale locale) {
  const std::uint64_t generation = state.start_dup_search();
  const zelto_i18n::I18n texts(locale);
  const std::string hold_name = texts.t("hold-folder");
  const std::string stamp = date_stamp(std::chrono::system_clock::now());

  if (auto ok = check_keeps(input); !ok) return std::unexpected(ok.error());

  VerifyProgress progress(app, CancelWatch{&state.dup_turn, generation}, 0);
  Build build;
  for (const auto& pick : input.groups) {
    if (auto ok = verify_pick(pick, input.link, progress, build); !ok) {
      return std::unexpected(dup_error(ok.error()));
    }
  }

  // Rebuildable folders that are no longer folders are left out, and so is one inside a
  // copy that goes anyway.
  std::vector<std::string> rebuild;
  for (const auto& p : input.rebuildable) {
    if (p.starts_with('/') && is_folder(p)) {
      rebuild.push_back(p);
    } else {
      ++build.skipped;
    }
  }
  const std::vector<std::string> copies = outermost(build.verified, rebuild);
  std::vector<std::string> folders;
  for (const auto& p : outermost(rebuild, {})) {
    if (apart(p, copies)) folders.push_back(p);
  }

  std::vector<zelto_fsops::Op> ops = hold_targets(as_paths(copies), "duplicates", stamp, hold_name);
  if (input.link) {
    for (auto& op : ops) op = as_link(op, build.kept);
  }
  for (auto& op : hold_targets(as_paths(folders), "rebuildable", stamp, hold_name)) {
    ops.push_back(std::move(op));
  }
  if (ops.empty()) {
    if (build.differ == 0) return std::unexpected(ApiError{"dup-nothing", texts.t("dup-nothing")});
    // Every copy differs from its kept one: say so, not only that nothing moves.
    PlanReply none;
    none.summary = texts.t("dup-nothing") + " " +
                   texts.t_args("dup-skipped", {{"count", static_cast<double>(build.differ)}});
    none.skipped = build.skipped;
    return none;
  }

  app.emit(events::kWorkProgress, events::WorkProgress{"check", 0, ops.size(), ""}.to_json());
  plans::PlanView view;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const std::uint64_t bytes = state.size_of(zelto_fsops::source(ops[i]));
    view.ops.push_back(plans::op_view(i, ops[i], bytes));
    view.total_bytes += bytes;
  }
  view.issues = plans::check_plan(state, ops);
  PlanReply reply;
  // Every op sets one item aside: a copy, or a rebuildable folder.
  reply.summary = texts.t_args("dup-plan-summary", {{"count", static_cast<double>(ops.size())}});
  view.plan = {state.new_plan_id(), reply.summary, std::move(ops)};
  reply.preview = std::move(view);
  reply.skipped = build.skipped;
  return reply;
}

}  // namespace dup

void add_dup_plan_command(CommandTable& table) {
  table.add(blocking_command("dup_plan", [](Args& args) -> std::expected<BlockingWork, Failure> {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto input = args.req<zelto_dup::DupPlanInput>("input");
    if (!input) return std::unexpected(input.error());
    auto lang = args.opt<std::string>("lang");
    if (!lang) return std::unexpected(lang.error());
    const auto locale = zelto_i18n::Locale::of_request(
        *lang ? std::optional<std::string_view>(**lang) : std::nullopt);
    const AppHandle* app = &args.app();
    return BlockingWork([state = *state, app, input = std::move(*input), locale]() -> Outcome {
      auto built = dup::build_plan(*state, *app, input, locale);
      if (!built) return fail(built.error());
      auto j = dup::write_json(*built);
      if (!j) return fail(ApiError::generic(j.error()));
      return reply(*j);
    });
  }));
}

}  // namespace zelto_desktop_lib
