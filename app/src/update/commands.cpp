/*
 * Registers the update commands and holds the steps behind downloading and installing. A download
 * is verified and parked in Pending, and a later update_apply takes it out, verifies it again,
 * writes it over the running program and restarts. The two commands share nothing but that Pending
 * object. Expected refusals have their own codes, "update-none" and "update-busy", while other
 * failures here mostly use "update-failed".
 */
#include "zelto_desktop_lib/update/commands.hpp"

#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/update/check.hpp"
#include "zelto_desktop_lib/update/install.hpp"
#include "zelto_desktop_lib/update/minisign.hpp"
#include "zelto_desktop_lib/update/release.hpp"
#include "zelto_desktop_lib/update/service.hpp"
#include "zelto_desktop_lib/update/store.hpp"

namespace zelto_desktop_lib::update {

namespace {

ApiError failed(std::string detail = {}) {
  return {"update-failed", std::move(detail)};
}
ApiError none() {
  return {"update-none", ""};
}

Outcome download_now(const std::shared_ptr<Pending>& pending) {
  // A package that is already waiting and still newer is reported again without a request.
  if (auto kept = pending->ready_if_newer()) return reply(kept->to_json());
  // An install that could not replace the program is no install: the interface offers the
  // web page instead.
  auto exe = running_executable();
  if (!exe || !can_replace(*exe)) return fail(none());
  auto description = ask();
  if (!description) return fail(description.error());
  // An empty description means the service has nothing to offer, which is not a failure.
  // read_release below adds a second such case, a version that is not newer.
  if (!*description) return fail(none());
  auto key = minisign::trusted_key();
  if (!key) return fail(failed(key.error()));
  auto release = read_release(**description);
  if (!release) return fail(failed(release.error()));
  if (!*release) return fail(none());
  auto package = download(**release, *key);
  if (!package) return fail(package.error());
  // Built before the next line moves the release and the package away.
  const Ready answer = ready(**release, package->size());
  pending->put({std::move(**release), std::move(*package)});
  return reply(answer.to_json());
}

Outcome apply_now(AppState& state, Pending& pending) {
  // Asked before take, so a refusal leaves the package in Pending for another try. Failures after
  // take lose it, and it must be downloaded again.
  if (busy(state)) return fail({"update-busy", ""});
  auto pair = pending.take();
  if (!pair) return fail(none());
  auto key = minisign::trusted_key();
  if (!key) return fail(failed(key.error()));
  // The package has been sitting in memory since the download, so it is checked once more right
  // before it becomes the program.
  if (auto ok = minisign::verify(*key, pair->release.signature, pair->package.bytes(),
                                 pair->release.version);
      !ok) {
    return fail(failed(ok.error().message));
  }
  // Resolved before the install, because after the rename /proc/self/exe refers to the deleted old
  // file. restart gets this same path.
  auto exe = running_executable();
  if (!exe) return fail(failed(exe.error()));
  if (auto r = install_over(*exe, pair->package.bytes()); !r) return fail(failed(r.error()));
  // restart returns only when the new program could not be started, so coming back here is a
  // failure, although the file has already been replaced.
  return fail(failed(restart(*exe)));
}

}  // namespace

void add_update_commands(CommandTable& table) {
  table.add(task_command("update_get", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    return reply(update_status((*state)->data_dir()));
  }));
  table.add(
      blocking_command("update_check", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto state = args.state<AppState>();
        if (!state) return std::unexpected(state.error());
        return BlockingWork([state = *state]() -> Outcome {
          const CheckResult result = check_latest(state->data_dir(), state->now_seconds());
          // Only a check that did not complete is an error; one that found nothing newer still
          // replies with the status.
          if (!result.completed) return fail(failed());
          return reply(update_status(state->data_dir()));
        });
      }));
  table.add(task_command("update_open", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    const LastCheck stored = load_last_check((*state)->data_dir());
    auto svc = service();
    // The link comes from the stored record, so it is compared with the current service again
    // before it is opened.
    if (!stored.latest || !svc || !on_site(*svc, stored.latest->url)) return fail(failed());
    auto opener = args.state<browse::Opener>();
    if (!opener) return std::unexpected(opener.error());
    if (auto r = (*opener)->open_uri(stored.latest->url); !r)
      return fail(ApiError::generic(r.error()));
    return reply(nullptr);
  }));
  table.add(
      blocking_command("update_download", [](Args& args) -> std::expected<BlockingWork, Failure> {
        auto pending = args.state<Pending>();
        if (!pending) return std::unexpected(pending.error());
        // The work holds its own shared_ptr, so Pending stays alive until the download has ended.
        return BlockingWork([pending = *pending]() -> Outcome { return download_now(pending); });
      }));
  table.add(inline_command("update_apply", [](Args& args) -> Outcome {
    auto state = args.state<AppState>();
    if (!state) return std::unexpected(state.error());
    auto pending = args.state<Pending>();
    if (!pending) return std::unexpected(pending.error());
    return apply_now(**state, **pending);
  }));
}

}  // namespace zelto_desktop_lib::update
