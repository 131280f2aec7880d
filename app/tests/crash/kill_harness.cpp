// zelto-kill-harness: runs plans with every operation kind and relocation mode through
// `zelto-invoke run_plan` in a child that is killed with SIGKILL in the middle, then
// resolves what the kill left with recover_apply (keeping and rolling back in turn) and
// undoes the plan with undo_plan, and proves with BLAKE3 manifests that no file was lost or
// changed, that the source tree is back as it was and that the history offers no undo of
// what is undone. Undos (`zelto-invoke undo_plan`) and recoveries (`zelto-invoke
// recover_apply`) are killed the same way.
//
//   zelto-kill-harness --invoke PATH --near DIR [--far DIR] [--kills N] [--undo-kills N]
//                      [--recover-kills N] [--big-mib M] [--seed S] [--strace all|some|none]
//
// --near and --far are folders on two file systems (without --far everything stays on one).
// --kills: kills at random moments of a run (default 100). --undo-kills: of an undo, every
// other one of a plan that also moves a tree of --big-mib MiB (default 0: none) across the
// volumes. --recover-kills: of a recover_apply after a killed run or undo (of that plan, in
// turn). --strace: also kill at the Nth call of each mutating system call of one-step
// plans, for every N (`strace -e inject=…:signal=KILL:when=N`): all steps, some of them, or
// none (default).
// Exit 0 when every round came back whole, 1 at the first that did not (its work folder is
// left for a look), 2 on bad usage.
#include "child.hpp"
#include "fixture.hpp"

#include <zelto_desktop_lib/core/app_state.hpp>
#include <zelto_desktop_lib/plans/history.hpp>
#include <zelto_desktop_lib/plans/recover.hpp>
#include <zelto_desktop_lib/plans/run.hpp>

#include <zelto_base/record.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace zelto_crash;
using Clock = std::chrono::steady_clock;
using zelto_base::record::compact;

constexpr const char* kMutating =
    "write,pwrite64,writev,pwritev,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,"
    "mkdir,mkdirat,rmdir,symlink,symlinkat,link,linkat,copy_file_range,sendfile,fchmod,"
    "fchmodat,utimensat,ftruncate,fallocate";

struct Options {
  std::string invoke;
  Path near;
  Path far;
  int kills = 100;
  int undo_kills = 0;
  int recover_kills = 0;
  std::size_t big_mib = 0;
  std::uint32_t seed = 1;
  std::string strace = "none";
};

struct Tally {
  int rounds = 0;
  int killed = 0;    // died by the signal while running
  int finished = 0;  // ran to its end before the signal came
  int working = 0;   // recoveries killed while they had steps to resolve
  std::uint64_t kept = 0;
  std::uint64_t rolled_back = 0;
  std::uint64_t undone = 0;
  std::size_t parked = 0;             // entries recovery set aside in holding folders
  std::map<std::string, int> states;  // of the steps recover_list showed
};

class Harness {
 public:
  explicit Harness(Options o) : o_(std::move(o)), state_(o_.near / "data"), rng_(o_.seed) {}

  int main() {
    fs::create_directories(near_area() / "dst");
    if (!o_.far.empty()) fs::create_directories(far_area() / "dst");
    build_sources(src(), o_.seed);
    if (o_.big_mib > 0) build_big(big(), o_.big_mib, o_.seed);
    want_near_ = manifest(near_area());
    want_far_ = manifest(far_area());
    if (o_.kills > 0) {
      if (!random_kills()) return 1;
      print("random kills");
    }
    if (o_.undo_kills > 0) {
      if (!undo_kills()) return 1;
      print("undo kills");
    }
    if (o_.recover_kills > 0) {
      if (!recover_kills()) return 1;
      print("recovery kills");
    }
    if (o_.strace != "none") {
      if (!strace_kills()) return 1;
      print("system-call kills");
    }
    return 0;
  }

  // The figures of one part; the next part starts afresh.
  void print(const char* part) {
    std::printf(
        "%s: %d rounds, killed mid-way %d, finished first %d; recovery kept %llu and rolled "
        "back %llu steps, parked %zu entries; undo reversed %llu steps; files lost 0, "
        "changed 0\n",
        part, tally_.rounds, tally_.killed, tally_.finished,
        static_cast<unsigned long long>(tally_.kept),
        static_cast<unsigned long long>(tally_.rolled_back), tally_.parked,
        static_cast<unsigned long long>(tally_.undone));
    std::string states;
    for (const auto& [s, n] : tally_.states) states += " " + s + " " + std::to_string(n);
    std::printf("  interrupted steps seen:%s\n", states.empty() ? " none" : states.c_str());
    if (tally_.working > 0 || std::string_view(part) == "recovery kills") {
      std::printf("  recoveries killed while resolving steps: %d\n", tally_.working);
    }
    std::printf("  history offered no undo of what was undone after any round\n");
    std::fflush(stdout);
    tally_ = {};
  }

 private:
  Path near_area() const { return o_.near / "area"; }
  Path far_area() const { return o_.far.empty() ? Path() : o_.far / "area"; }
  Path src() const { return near_area() / "src"; }
  Path big() const { return near_area() / "big"; }

  // Every kind across the volumes, and last (undone first) the big tree moved across them.
  std::vector<zelto_fsops::Op> big_ops() const {
    auto all = ops(!o_.far.empty());
    const Path area = o_.far.empty() ? near_area() : far_area();
    if (o_.big_mib > 0) {
      all.push_back(zelto_fsops::Relocate{zelto_fsops::Mode::Move, big(), area / "dst/big"});
    }
    return all;
  }

  std::vector<std::string> invoke_argv(const std::string& command, const std::string& args) const {
    return {o_.invoke, "--data-dir", (o_.near / "data").native(), "--events", command, args};
  }
  std::vector<std::string> undo_argv(const std::string& id) const {
    return invoke_argv("undo_plan", "{\"planId\":\"" + id + "\"}");
  }
  std::vector<std::string> recover_argv(bool keep) const {
    return invoke_argv("recover_apply", keep ? "{\"keep\":true}" : "{\"keep\":false}");
  }

  std::vector<zelto_fsops::Op> ops(bool across) const {
    const Path area = across ? far_area() : near_area();
    return every_kind(src(), area / "dst", area / "held");
  }

  std::string request(const std::string& id, const std::vector<zelto_fsops::Op>& ops) const {
    zelto_fsops::Plan plan{id, "kill harness", ops};
    zelto_base::record::Json j = zelto_base::record::Json::object();
    j["plan"] = zelto_fsops::write_json(plan).value();
    return compact(j);
  }

  std::vector<std::string> run_plan_argv(const std::string& id,
                                         const std::vector<zelto_fsops::Op>& ops) const {
    return {o_.invoke,  "--data-dir", (o_.near / "data").native(),
            "--events", "run_plan",   request(id, ops)};
  }

  bool fail(const std::string& round, const std::string& what) const {
    std::fprintf(stderr, "FAIL %s (seed %u): %s\nwork left in %s\n", round.c_str(), o_.seed,
                 what.c_str(), o_.near.c_str());
    return false;
  }

  // Recovery, undo and the proof that everything is where it was.
  // `killed`: the round followed a kill (else a whole run, measured or counted).
  bool settle(const std::string& id, bool keep, bool killed = true) {
    const std::string round = id + (keep ? " keep" : " roll back");
    if (killed && ++tally_.rounds % 50 == 0) {
      std::printf("  %d rounds: killed %d, finished first %d, kept %llu, rolled back %llu\n",
                  tally_.rounds, tally_.killed, tally_.finished,
                  static_cast<unsigned long long>(tally_.kept),
                  static_cast<unsigned long long>(tally_.rolled_back));
      std::fflush(stdout);
    }
    auto rows = zelto_desktop_lib::plans::recover_list(state_);
    if (!rows) return fail(round, "recover_list: " + rows.error().detail);
    for (const auto& row : *rows) {
      ++tally_.states[(row["undo"].get<bool>() ? "undo " : "") + row["state"].get<std::string>()];
    }
    auto report = zelto_desktop_lib::plans::recover_apply(state_, keep);
    if (!report) return fail(round, "recover_apply: " + report.error().detail);
    if (!report->failed.empty()) {
      zelto_base::record::Json j = *report;
      return fail(round, "recovery could not resolve: " + compact(j));
    }
    tally_.kept += report->kept;
    tally_.rolled_back += report->rolled_back;
    auto again = zelto_desktop_lib::plans::recover_list(state_);
    if (!again || !again->empty()) return fail(round, "steps left open after recovery");
    auto undone = zelto_desktop_lib::undo_now(state_, id, quiet_);
    if (undone) {
      tally_.undone += *undone;
    } else if (undone.error().detail != "되돌릴 작업이 없습니다: " + id) {
      return fail(round, "undo_plan: " + undone.error().detail);
    }
    for (const Path& area : {near_area(), far_area()}) {
      if (area.empty()) continue;
      if (auto left = leftovers(area); !left.empty()) {
        return fail(round, "temporary entry left: " + left[0].native());
      }
    }
    auto items = zelto_desktop_lib::history_items(state_, std::size_t(1) << 30);
    if (!items) return fail(round, "history: " + items.error().detail);
    for (const auto& item : *items) {
      if (item.can_undo) return fail(round, "history offers to undo " + item.plan_id);
    }
    tally_.parked += drop_holds(near_area(), want_near_);
    if (!o_.far.empty()) tally_.parked += drop_holds(far_area(), want_far_);
    if (auto d = difference(want_near_, manifest(near_area())); !d.empty()) {
      return fail(round, "the tree is not as it was:\n" + d);
    }
    if (auto d = difference(want_far_, manifest(far_area())); !d.empty()) {
      return fail(round, "the other volume is not as it was:\n" + d);
    }
    return true;
  }

  // How long a run takes from its pre-flight notice to its end, measured on whole runs.
  std::chrono::microseconds run_time(bool across) {
    std::vector<std::chrono::microseconds> times;
    for (int i = 0; i < 3; ++i) {
      const std::string id = "pln_time_" + std::to_string(across) + "_" + std::to_string(i);
      Child child(run_plan_argv(id, ops(across)));
      child.wait_for_line("\"stage\":\"check\"");
      const auto start = Clock::now();
      child.drain();
      child.wait();
      times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
      if (!settle(id, true, false)) return std::chrono::microseconds(-1);
    }
    std::sort(times.begin(), times.end());
    return times[1];
  }

  bool random_kills() {
    const auto one = run_time(false);
    if (one.count() < 0) return false;
    std::chrono::microseconds across{0};
    if (!o_.far.empty()) {
      across = run_time(true);
      if (across.count() < 0) return false;
    }
    std::printf("a whole run takes %lld µs on one volume, %lld µs across two\n",
                static_cast<long long>(one.count()), static_cast<long long>(across.count()));
    tally_ = {};  // the measuring runs were no kills
    // The moment of each kill is drawn over the time a run takes; on a loaded machine that
    // time drifts, so it follows what the kills find: shorter after a run that ended first.
    double span[2] = {static_cast<double>(one.count()), static_cast<double>(across.count())};
    for (int i = 0; i < o_.kills; ++i) {
      const bool cross = !o_.far.empty() && i % 2 == 1;
      const std::string id = "pln_kill_" + std::to_string(i);
      {
        const Path reply = o_.near / "reply";
        Child child(run_plan_argv(id, ops(cross)), reply.native());
        if (!child.wait_for_line("\"stage\":\"check\"")) {
          const std::string err = child.drain();
          const int status = child.wait();
          std::ifstream in(reply);
          std::stringstream out;
          out << in.rdbuf();
          return fail(id, "the run ended before its check, status " + std::to_string(status) +
                              ": " + out.str() + err);
        }
        std::uniform_real_distribution<double> at(0, span[cross]);
        const auto moment = std::chrono::steady_clock::now() +
                            std::chrono::microseconds(static_cast<long long>(at(rng_)));
        if (!child.wait_until(moment)) child.kill();
        const int status = child.wait();
        if (WIFSIGNALED(status)) {
          ++tally_.killed;
          span[cross] *= 1.05;
        } else {
          ++tally_.finished;
          span[cross] = std::max(span[cross] * 0.8, 1000.0);
        }
      }
      if (!settle(id, (i / 2) % 2 == 0)) return false;
    }
    return true;
  }

  // Waits for the child to end until a moment drawn over `span` after now; kills it then.
  // The span follows what the kills find, as for runs. True when the signal ended it.
  bool kill_within(Child& child, double& span) {
    std::uniform_real_distribution<double> at(0, span);
    const auto moment = Clock::now() + std::chrono::microseconds(static_cast<long long>(at(rng_)));
    if (!child.wait_until(moment)) child.kill();
    child.drain();
    const int status = child.wait();
    if (WIFSIGNALED(status)) {
      span *= 1.05;
      return true;
    }
    span = std::max(span * 0.8, 1000.0);
    return false;
  }

  // A whole run in this process, no kill.
  bool run_whole(const std::string& id, const std::vector<zelto_fsops::Op>& ops) {
    auto done = zelto_desktop_lib::execute(state_, {id, "kill harness", ops}, quiet_);
    if (!done) return fail(id, "run_plan: " + done.error().detail);
    return true;
  }

  // How long an undo of the plan takes from its first notice to its end.
  std::chrono::microseconds undo_time(const std::vector<zelto_fsops::Op>& ops, bool across) {
    std::vector<std::chrono::microseconds> times;
    for (int i = 0; i < 3; ++i) {
      const std::string id = "pln_untime_" + std::to_string(across) + "_" + std::to_string(i);
      if (!run_whole(id, ops)) return std::chrono::microseconds(-1);
      Child child(undo_argv(id));
      child.wait_for_line("\"stage\":\"undo\"");
      const auto start = Clock::now();
      child.drain();
      child.wait();
      times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
      if (!settle(id, true, false)) return std::chrono::microseconds(-1);
    }
    std::sort(times.begin(), times.end());
    return times[1];
  }

  // Kills the undo of a plan that ran whole; answers false on a failed round.
  bool kill_undo(const std::string& id, const std::vector<zelto_fsops::Op>& ops, double& span) {
    if (!run_whole(id, ops)) return false;
    Child child(undo_argv(id));
    if (!child.wait_for_line("\"stage\":\"undo\"")) {
      child.drain();
      return fail(id,
                  "the undo ended before its first step, status " + std::to_string(child.wait()));
    }
    if (kill_within(child, span)) {
      ++tally_.killed;
    } else {
      ++tally_.finished;
    }
    return true;
  }

  bool undo_kills() {
    const auto one = undo_time(ops(false), false);
    if (one.count() < 0) return false;
    const auto across = undo_time(big_ops(), true);
    if (across.count() < 0) return false;
    std::printf(
        "a whole undo takes %lld µs on one volume, %lld µs across two%s\n",
        static_cast<long long>(one.count()), static_cast<long long>(across.count()),
        o_.big_mib > 0 ? (" with a tree of " + std::to_string(o_.big_mib) + " MiB").c_str() : "");
    tally_ = {};
    double span[2] = {static_cast<double>(one.count()), static_cast<double>(across.count())};
    for (int i = 0; i < o_.undo_kills; ++i) {
      const bool big_round = i % 2 == 1;
      const std::string id = "pln_undo_" + std::to_string(i);
      if (!kill_undo(id, big_round ? big_ops() : ops(false), span[big_round])) return false;
      if (!settle(id, (i / 2) % 2 == 0)) return false;
    }
    return true;
  }

  // A recover_apply killed at a random moment after a killed run or undo; then recovered,
  // undone and checked as every round.
  bool recover_kills() {
    // The time a recover_apply child takes with nothing to do: the kills come after it.
    std::vector<std::chrono::microseconds> idle;
    for (int i = 0; i < 3; ++i) {
      const auto start = Clock::now();
      Child child(recover_argv(true));
      child.drain();
      child.wait();
      idle.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    std::sort(idle.begin(), idle.end());
    const auto startup = idle[1];
    const auto run_span = run_time(!o_.far.empty());
    if (run_span.count() < 0) return false;
    const auto undo_span = undo_time(big_ops(), true);
    if (undo_span.count() < 0) return false;
    std::printf("a recover_apply with nothing to do takes %lld µs\n",
                static_cast<long long>(startup.count()));
    tally_ = {};
    double spans[2] = {static_cast<double>(run_span.count()),
                       static_cast<double>(undo_span.count())};
    double recover_span[2] = {static_cast<double>(startup.count()) * 2,
                              static_cast<double>(undo_span.count())};
    for (int i = 0; i < o_.recover_kills; ++i) {
      const bool of_undo = i % 2 == 1;
      const std::string id = "pln_rec_" + std::to_string(i);
      if (of_undo) {
        // Only the recoveries' kills are counted here.
        const Tally before = tally_;
        if (!kill_undo(id, big_ops(), spans[1])) return false;
        tally_.killed = before.killed;
        tally_.finished = before.finished;
      } else {
        Child child(run_plan_argv(id, ops(!o_.far.empty())));
        if (!child.wait_for_line("\"stage\":\"check\"")) {
          child.drain();
          return fail(id, "the run ended before its check, status " + std::to_string(child.wait()));
        }
        kill_within(child, spans[0]);
      }
      auto open = zelto_desktop_lib::plans::recover_list(state_);
      if (!open) return fail(id, "recover_list: " + open.error().detail);
      const bool keep = (i / 2) % 2 == 0;
      {
        Child child(recover_argv(keep));
        // After the child's start-up, over the time recoveries take.
        const auto moment = Clock::now() + startup;
        if (!child.wait_until(moment) && kill_within(child, recover_span[of_undo])) {
          ++tally_.killed;
          if (!open->empty()) ++tally_.working;
        } else {
          child.drain();
          child.wait();
          ++tally_.finished;
        }
      }
      if (!settle(id, !keep)) return false;
    }
    return true;
  }

  // The calls of each mutating system call one run makes, by name: the most any one
  // thread made, since strace counts per thread.
  std::optional<std::map<std::string, int>> count_calls(const std::string& id,
                                                        const std::vector<zelto_fsops::Op>& ops) {
    const Path log = o_.near / "strace.log";
    std::vector<std::string> argv{
        "strace", "-f", "-qq", "-o", log.native(), "-e", std::string("trace=") + kMutating};
    for (auto& a : run_plan_argv(id, ops)) argv.push_back(std::move(a));
    if (!run(argv).ok) return std::nullopt;
    std::map<std::string, std::map<std::string, int>> by_thread;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      // "PID  name(args) = result", the PID padded with spaces.
      const auto space = line.find(' ');
      const auto start = line.find_first_not_of(' ', space);
      const auto paren = line.find('(', start);
      if (space == std::string::npos || start == std::string::npos || paren == std::string::npos) {
        continue;
      }
      std::string name = line.substr(start, paren - start);
      if (name.find_first_of(" <") != std::string::npos) continue;  // "<... resumed>" halves
      ++by_thread[name][line.substr(0, space)];
    }
    std::map<std::string, int> out;
    for (const auto& [name, threads] : by_thread) {
      for (const auto& [tid, n] : threads) out[name] = std::max(out[name], n);
    }
    fs::remove(log);
    if (out.empty()) return std::nullopt;
    return out;
  }

  bool strace_kills() {
    if (!run({"strace", "-V"}).ok) {
      std::printf("strace is missing: the kills at each system call are left out\n");
      return true;
    }
    // In "some": a folder moved across volumes (copy, sync, verify, remove), a linked copy
    // across volumes (hold and link) and the case-only rename's two renames.
    const std::set<std::pair<bool, std::size_t>> some{{true, 0}, {true, 4}, {false, 5}};
    int runs = 0;
    for (const bool across : {false, true}) {
      if (across && o_.far.empty()) continue;
      const auto all = ops(across);
      for (std::size_t k = 0; k < all.size(); ++k) {
        if (o_.strace == "some" && !some.contains({across, k})) continue;
        const std::vector<zelto_fsops::Op> step{all[k]};
        const std::string base = "pln_sys_" + std::to_string(across) + "_" + std::to_string(k);
        const auto calls = count_calls(base, step);
        if (!calls) return fail(base, "the run under strace failed or made no system call");
        if (!settle(base, true, false)) return false;
        for (const auto& [name, most] : *calls) {
          for (int n = 1; n <= most; ++n) {
            const std::string id = base + "_" + name + "_" + std::to_string(n);
            std::vector<std::string> argv{
                "strace",
                "-f",
                "-qq",
                "-o",
                "/dev/null",
                "-e",
                "trace=" + name,
                "-e",
                "inject=" + name + ":signal=KILL:when=" + std::to_string(n)};
            for (auto& a : run_plan_argv(id, step)) argv.push_back(std::move(a));
            const Ran ran = run(argv);
            if (ran.out.find("\"done\":1") != std::string::npos) {
              ++tally_.finished;
            } else {
              ++tally_.killed;
            }
            if (!settle(id, runs++ % 2 == 0)) return false;
          }
        }
      }
    }
    return true;
  }

  Options o_;
  zelto_desktop_lib::AppState state_;
  zelto_desktop_lib::progress::AppSlot quiet_;  // no window: undo's notices go nowhere
  std::mt19937 rng_;
  Manifest want_near_;
  Manifest want_far_;
  Tally tally_;
};

int usage() {
  std::fputs(
      "usage: zelto-kill-harness --invoke PATH --near DIR [--far DIR] [--kills N]\n"
      "                          [--undo-kills N] [--recover-kills N] [--big-mib M] [--seed S]\n"
      "                          [--strace all|some|none]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (arg == "--invoke") {
      o.invoke = value;
    } else if (arg == "--near") {
      o.near = value;
    } else if (arg == "--far") {
      o.far = value;
    } else if (arg == "--kills") {
      o.kills = std::stoi(value);
    } else if (arg == "--undo-kills") {
      o.undo_kills = std::stoi(value);
    } else if (arg == "--recover-kills") {
      o.recover_kills = std::stoi(value);
    } else if (arg == "--big-mib") {
      o.big_mib = static_cast<std::size_t>(std::stoul(value));
    } else if (arg == "--seed") {
      o.seed = static_cast<std::uint32_t>(std::stoul(value));
    } else if (arg == "--strace" && (value == "all" || value == "some" || value == "none")) {
      o.strace = value;
    } else {
      return usage();
    }
  }
  if (o.invoke.empty() || o.near.empty()) return usage();
  return Harness(std::move(o)).main();
}
