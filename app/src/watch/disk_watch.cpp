#include "zelto_desktop_lib/watch/disk_watch.hpp"

#include "zelto_desktop_lib/cache/files.hpp"
#include "zelto_desktop_lib/cache/key.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/platform_ioprio.hpp"
#include "zelto_desktop_lib/core/settings.hpp"

#include <zelto_base/path_text.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace zelto_desktop_lib::watch {

namespace fse = zelto_platform::fsevents;
using namespace std::chrono_literals;
using cache::under;

namespace {

constexpr auto kWindow = 60s;
constexpr std::uint32_t kBurstEvents = 30'000;
constexpr std::uint32_t kBurstChanges = 1000;
constexpr auto kQuietAfter = 5s;
constexpr auto kSettle = 2s;
constexpr auto kLongest = 10s;
constexpr auto kVolumesAge = 300s;

std::string without_trailing(std::string_view key) {
  std::size_t end = key.size();
  while (end > 0 && (key[end - 1] == '/' || key[end - 1] == '\\')) --end;
  return end == 0 ? std::string(key) : std::string(key.substr(0, end));
}

std::optional<std::string> parent_key(const std::string& k) {
  const auto slash = k.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  std::string p = cache::key(slash == 0 ? "/" : k.substr(0, slash));
  if (p == k) return std::nullopt;
  return p;
}

bool concerns(const Mark& m, std::string_view root) {
  return under(m.key, root) || (m.tree && under(root, m.key));
}

std::vector<std::string_view> pieces_of(std::string_view rel) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at <= rel.size()) {
    std::size_t end = rel.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = rel.size();
    if (end > at) out.push_back(rel.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

std::string_view last_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A name no folder holds: as a changed path it has its folder read again, and only that.
constexpr std::string_view kNotThere = "\x01zelto-changed-while-walked";

// Reads again the folders of just stored trees that changed while they were walked, so that
// their views hold those changes too.
void refresh_early(AppState& state, cache::ScanCache& c, const std::vector<std::string>& paths) {
  const settings::Settings s = settings::load(state.data_dir());
  const platform::IdleIoGuard idle;
  c.refresh_paths(
      paths, state.now_seconds(), [&](const std::string& root) { return s.exclude_under(root); },
      [] {});
}

}  // namespace

Loop::Loop(Setup setup, Sender<Message> self, std::shared_ptr<Shared> shared)
    : setup_(std::move(setup)), self_(std::move(self)), shared_(std::move(shared)) {
  if (!setup_.warn) {
    setup_.warn = [](std::string_view line) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
  }
}

Root* Loop::by_id(std::uint64_t id) {
  for (auto& r : roots_) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

std::optional<Instant> Loop::deadline() const {
  std::optional<Instant> best;
  auto take = [&](Instant t) {
    if (!best || t < *best) best = t;
  };
  for (const auto& r : roots_) {
    if (r.first_event && r.last_event)
      take(std::min(*r.first_event + kLongest, *r.last_event + kSettle));
    if (r.paused_until) take(*r.paused_until);
  }
  return best;
}

bool Loop::apply(Message message, Instant now) {
  if (auto* r = std::get_if<FsReport>(&message)) {
    on_report(r->report, now);
  } else if (auto* m = std::get_if<Roots>(&message)) {
    on_roots(*m, now);
  } else if (auto* t = std::get_if<Touched>(&message)) {
    for (const auto& p : t->paths) {
      const std::string k = cache::key(p.native());
      quiet_.push_back(QuietPeriod{std::nullopt, k, parent_key(k), now + t->grace});
    }
  } else if (auto* q = std::get_if<Quiet>(&message)) {
    for (const auto& p : q->paths) {
      const std::string k = cache::key(p.native());
      for (auto& root : roots_) {
        if (under(root.key, k)) root.quiet.push_back(q->number);
      }
      quiet_.push_back(QuietPeriod{q->number, k, parent_key(k), std::nullopt});
    }
    replies_.push_back(q->reply);
  } else if (auto* e = std::get_if<QuietEnd>(&message)) {
    for (auto& period : quiet_) {
      if (period.generation == e->number) {
        period.generation.reset();
        period.until = now + kQuietAfter;
      }
    }
    for (auto& root : roots_) std::erase(root.quiet, e->number);
  } else if (auto* on = std::get_if<Enabled>(&message)) {
    on_ = on->on;
  } else if (auto* h = std::get_if<WindowHidden>(&message)) {
    hidden_ = h->hidden;
  } else {
    replies_.clear();
    return false;
  }
  return true;
}

void Loop::on_roots(const Roots& m, Instant now) {
  if (!volumes_at_ || now - *volumes_at_ >= kVolumesAge) {
    volumes_ = setup_.volumes();
    volumes_at_ = now;
  }
  std::vector<RootTime> accepted;
  for (const auto& c : m.roots) {
    const std::string path = without_trailing(c.key);
    if (path.empty() || path == "/" || path.find('/') == std::string::npos) continue;
    if (is_ignored(setup_.filter, path, c.key)) continue;
    const auto vol = zelto_scan::volumes::covering(volumes_, path);
    if (!vol || vol->kind != zelto_scan::volumes::VolumeKind::fixed) continue;
    if (cache::key(vol->mount) == c.key) continue;
    auto earliest = [](std::optional<std::int64_t> a, std::optional<std::int64_t> b) {
      if (!a) return b;
      if (!b) return a;
      return std::optional<std::int64_t>(std::min(*a, *b));
    };
    bool placed = false;
    for (auto& a : accepted) {
      if (under(c.key, a.key)) {
        a.scanned_at = std::max(a.scanned_at, c.scanned_at);
        a.since = earliest(a.since, c.since);
        placed = true;
        break;
      }
    }
    if (placed) continue;
    std::uint64_t time = c.scanned_at;
    std::optional<std::int64_t> since = c.since;
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < accepted.size();) {
      if (under(accepted[i].key, c.key)) {
        time = std::max(time, accepted[i].scanned_at);
        since = earliest(since, accepted[i].since);
        if (!first) {
          first = i++;
        } else {
          accepted.erase(accepted.begin() + static_cast<std::ptrdiff_t>(i));
        }
      } else {
        ++i;
      }
    }
    if (first)
      accepted[*first] = RootTime{c.key, time, since};
    else
      accepted.push_back(RootTime{c.key, time, since});
  }
  if (accepted.size() > kMaxRoots) accepted.resize(kMaxRoots);

  std::vector<Root> next;
  for (const auto& a : accepted) {
    auto old =
        std::find_if(roots_.begin(), roots_.end(), [&](const Root& r) { return r.key == a.key; });
    if (old != roots_.end()) {
      Root r = std::move(*old);
      roots_.erase(old);
      if (a.scanned_at > r.time) {
        r.marks.clear();
        r.early.clear();
        r.whole = false;
        r.time = a.scanned_at;
      }
      // Watched all along, it saw the walk's changes itself; else it is placed from there.
      if (a.since && !r.watching) r.since = a.since;
      r.limited = false;
      next.push_back(std::move(r));
      continue;
    }
    Root r;
    r.path = without_trailing(a.key);
    r.key = a.key;
    r.id = next_id_++;
    r.time = a.scanned_at;
    r.since = a.since;
    r.window_start = now;
    for (const auto& q : quiet_) {
      if (q.generation && under(r.key, q.key)) r.quiet.push_back(*q.generation);
    }
    next.push_back(std::move(r));
  }
  for (const auto& gone : roots_) {
    if (gone.watching) ops_.push_back(Op{false, gone.path, gone.id, std::nullopt});
  }
  roots_ = std::move(next);
}

bool Loop::quieted(std::string_view key, Instant now) const {
  return std::any_of(quiet_.begin(), quiet_.end(), [&](const QuietPeriod& q) {
    const bool live = !q.until || *q.until > now;
    return live && (under(key, q.key) || (q.parent && *q.parent == key));
  });
}

void Loop::pause(Root& root, Instant now) {
  if (root.last_pause && now - *root.last_pause >= 1800s) root.pause_level = 0;
  auto length = std::chrono::seconds(60) * (1 << std::min<std::uint32_t>(root.pause_level, 4));
  length = std::min<std::chrono::seconds>(length, 600s);
  root.pause_level = std::min<std::uint32_t>(root.pause_level + 1, 8);
  root.paused_until = now + length;
  root.last_pause = now;
}

void Loop::on_error(Root& root, int code, Instant now) {
  root.watching = false;
  if (code == ENOENT) {
    if (!root.whole) root.overflow = true;
  } else if (code == ENOSPC || code == EMFILE) {
    // Never half-watched: the root waits, unwatched, for the next roots message.
    root.limited = true;
    const char* knob =
        code == ENOSPC ? "fs.inotify.max_user_watches" : "fs.inotify.max_user_instances";
    setup_.warn("zelto: not watching " + zelto_base::path_text::lossy(root.path) +
                ": the system limit " + knob + " is reached");
  } else {
    pause(root, now);
  }
}

void Loop::on_report(const fse::Report& r, Instant now) {
  shared_->in_flight.fetch_sub(1);
  if (const auto* err = std::get_if<fse::Error>(&r.body)) {
    if (!r.id) return;
    if (Root* root = by_id(*r.id)) {
      // Errors of watches placed before a later stop-watching no longer apply.
      if (root->watching) on_error(*root, err->code, now);
    }
    return;
  }
  const auto& e = std::get<fse::Event>(r.body);
  if (!r.id) return;
  Root* root = by_id(*r.id);
  if (root == nullptr) return;
  if (e.rescan) {
    if (!root->whole) root->overflow = true;
    return;
  }
  on_event(*root, e, now);
}

void Loop::on_event(Root& root, const fse::Event& e, Instant now) {
  if (e.kind == fse::Kind::access) return;
  if (e.kind == fse::Kind::modify && e.modify == fse::Modify::metadata) return;
  for (const auto& path : e.paths) {
    if (!root.watching || root.whole || root.overflow) return;
    const bool paused = root.paused_until && *root.paused_until > now;
    if (!paused) {
      if (now - root.window_start >= kWindow) {
        root.window_start = now;
        root.events = 1;
        root.changes = 0;
      } else if (root.events < UINT32_MAX) {
        ++root.events;
      }
      if (root.events > kBurstEvents) {
        if (root.changes > kBurstChanges) {
          root.overflow = true;
        } else {
          pause(root, now);
        }
        continue;
      }
    }
    if (e.kind == fse::Kind::modify && e.modify == fse::Modify::any) {
      std::string_view name = last_name(path);
      while (!name.empty() && name.front() == '.') name.remove_prefix(1);
      if (name.find('.') == std::string_view::npos) continue;
    }
    const std::string key = cache::key(path);
    if (is_ignored(setup_.filter, path, key) || quieted(key, now)) continue;
    if (paused) {
      // Not recorded now, but not lost: the whole root counts when the pause ends.
      root.missed = true;
      continue;
    }
    if (root.changes < UINT32_MAX) ++root.changes;
    const bool tree = e.kind == fse::Kind::any || e.kind == fse::Kind::remove ||
                      e.kind == fse::Kind::other ||
                      (e.kind == fse::Kind::modify && e.modify == fse::Modify::name);
    std::optional<std::string_view> rel;
    if (under(key, root.key))
      rel = std::string_view(key).substr(root.key.size());
    else if (root.real_key && under(key, *root.real_key))
      rel = std::string_view(key).substr(root.real_key->size());
    Mark mark{root.key, true};
    if (rel) {
      const auto pieces = pieces_of(*rel);
      const std::size_t n = pieces.size();
      const std::size_t take = tree ? n : (n == 0 ? 0 : n - 1);
      if (take > kMarkDepth)
        mark = Mark{join_key(root.key, pieces, kMarkDepth), true};
      else
        mark = Mark{join_key(root.key, pieces, take), tree};
    }
    if (e.early) {
      if (root.early.size() < kMaxMarks) {
        add_mark(root.early, mark);
      } else {
        root.early = {Mark{root.key, true}};  // too many to read again one by one
      }
    }
    if (covers(root.marks, mark)) continue;
    auto hit = std::find_if(root.pending.begin(), root.pending.end(), [&](const Pending& p) {
      return covers({Mark{p.key, p.tree}}, mark);
    });
    if (hit != root.pending.end()) {
      if (hit->paths.size() < kMaxPendingPaths)
        hit->paths.push_back(key);
      else
        hit->many = true;
    } else if (root.pending.size() >= kMaxPending) {
      root.overflow = true;
      continue;
    } else {
      root.pending.push_back(Pending{mark.key, mark.tree, {key}, false});
    }
    if (!root.first_event) root.first_event = now;
    root.last_event = now;
  }
}

std::vector<Mark> Loop::flush(Root& root, Instant now) {
  if (root.paused_until && *root.paused_until <= now) {
    root.paused_until.reset();
    if (root.missed && !root.whole) root.overflow = true;
    root.missed = false;
  }
  const bool due =
      root.overflow || (root.first_event && root.last_event &&
                        (now >= *root.last_event + kSettle || now >= *root.first_event + kLongest));
  if (!due) return {};
  std::vector<Pending> pending = std::move(root.pending);
  root.pending.clear();
  root.first_event.reset();
  root.last_event.reset();
  auto whole = [&]() -> std::vector<Mark> {
    root.whole = true;
    root.overflow = false;
    root.missed = false;
    root.marks = {Mark{root.key, true}};
    if (quieted(root.key, now)) return {};
    return root.marks;
  };
  if (root.overflow) return whole();
  std::vector<Mark> fresh;
  for (const auto& p : pending) {
    if (!p.many && std::all_of(p.paths.begin(), p.paths.end(),
                               [&](const std::string& k) { return quieted(k, now); })) {
      continue;
    }
    if (!p.tree) {
      const bool known = std::all_of(p.paths.begin(), p.paths.end(), [&](const std::string& k) {
        return std::any_of(pending.begin(), pending.end(),
                           [&](const Pending& o) { return o.key == k; }) ||
               std::any_of(root.marks.begin(), root.marks.end(),
                           [&](const Mark& m) { return m.key == k; });
      });
      if (known) continue;
    }
    const Mark m{p.key, p.tree};
    if (covers(root.marks, m)) continue;
    add_mark(fresh, m);
  }
  for (const auto& m : fresh) add_mark(root.marks, m);
  if (root.marks.size() > kMaxMarks) return whole();
  return fresh;
}

void Loop::decide() {
  for (auto& root : roots_) {
    const bool want = on_ && !hidden_ && !root.whole && root.quiet.empty() && !root.limited;
    // What changes while the watch is switched off or the window hidden is not recorded.
    if (!on_ || hidden_) root.since.reset();
    if (want == root.watching) continue;
    root.watching = want;
    ops_.push_back(Op{want, root.path, root.id, want ? root.since : std::nullopt});
    if (want) root.since.reset();
    if (want) {
      root.window_start = Clock::now();
      root.events = 0;
      root.changes = 0;
    }
  }
}

void Loop::run_ops() {
  std::vector<Op> ops = std::move(ops_);
  ops_.clear();
  for (const auto& op : ops) {
    if (!op.watch) {
      if (facility_) facility_->unwatch(op.id);
      continue;
    }
    Root* root = by_id(op.id);
    if (root == nullptr) continue;
    if (!facility_) {
      auto tx = self_;
      auto shared = shared_;
      auto made = setup_.facility([tx, shared](fse::Report r) {
        if (shared->in_flight.fetch_add(1) >= kMaxInFlight) {
          shared->in_flight.fetch_sub(1);
          if (!r.id) return;
          std::lock_guard lock(shared->mu);
          if (std::find(shared->dropped.begin(), shared->dropped.end(), *r.id) ==
              shared->dropped.end())
            shared->dropped.push_back(*r.id);
          return;
        }
        tx.send(FsReport{std::move(r)});
      });
      if (!made) {
        on_error(*root, made.error().value(), Clock::now());
        continue;
      }
      facility_ = std::move(*made);
    }
    facility_->watch(root->path, root->id, op.since);
    std::error_code ec;
    const auto real = std::filesystem::canonical(root->path, ec);
    root->real_key.reset();
    if (!ec && cache::key(real.native()) != root->key) root->real_key = cache::key(real.native());
  }
}

void Loop::end_pass(Instant now) {
  {
    std::vector<std::uint64_t> dropped;
    {
      std::lock_guard lock(shared_->mu);
      dropped.swap(shared_->dropped);
    }
    for (const auto id : dropped) {
      if (Root* r = by_id(id); r && !r->whole) r->overflow = true;
    }
  }
  for (int round = 0; round < 3; ++round) {
    std::erase_if(
        quiet_, [&](const QuietPeriod& q) { return !q.generation && q.until && *q.until <= now; });
    for (std::size_t i = 0; i < roots_.size(); ++i) {
      auto marks = flush(roots_[i], now);
      if (marks.empty()) continue;
      auto at =
          std::find_if(marked_.begin(), marked_.end(), [&](const auto& p) { return p.first == i; });
      if (at == marked_.end()) {
        marked_.emplace_back(i, std::move(marks));
      } else {
        for (auto& m : marks) add_mark(at->second, std::move(m));
      }
    }
    decide();
    if (ops_.empty()) break;
    run_ops();
  }
  replies_.clear();  // dropping a reply end tells the waiting hush
  if (!marked_.empty()) {
    std::sort(marked_.begin(), marked_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> early;
    for (const auto& [i, marks] : marked_) {
      Root& r = roots_[i];
      // A whole root is for the user to scan again; a folder's mark has it read again here:
      // its own listing through a name inside it, a sub-tree as a whole.
      if (!r.whole) {
        for (const auto& m : r.early) {
          early.push_back(m.tree && m.key != r.key ? m.key : join_key(m.key, {kNotThere}, 1));
        }
      }
      r.early.clear();
    }
    report_marks(marked_, early);
    marked_.clear();
  }
}

void Loop::report_marks(const std::vector<std::pair<std::size_t, std::vector<Mark>>>& marked,
                        const std::vector<std::string>& early) {
  std::vector<Mark> all;
  Json roots = Json::array();
  for (const auto& [i, marks] : marked) {
    roots.push_back(zelto_base::path_text::lossy(roots_[i].path));
    all.insert(all.end(), marks.begin(), marks.end());
  }
  bool current = false;
  if (setup_.state != nullptr) {
    AppState& state = *setup_.state;
    {
      auto c = state.cache.lock();
      if (!c.broken()) {
        c->load();
        if (!early.empty()) refresh_early(state, *c, early);
        if (c->note_marks(all)) (void)c->save_index();
      }
    }
    auto cur = state.current.lock();
    if (!cur.broken() && cur->has_value()) {
      const std::string k = cache::key((*cur)->root);
      if (std::any_of(all.begin(), all.end(), [&](const Mark& m) { return concerns(m, k); })) {
        (*cur)->stale = true;
        current = true;
      }
    }
  }
  if (setup_.app != nullptr) {
    Json payload;
    payload["roots"] = std::move(roots);
    payload["current"] = current;
    setup_.app->emit("disk-changed", payload);
  }
}

}  // namespace zelto_desktop_lib::watch
