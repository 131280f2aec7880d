/*
 * Serves the export commands: token status and saving, planning an export of a folder, sending it
 * to Miro or Notion, cancelling, and opening a result page. Each body pulls its typed arguments
 * and shared state from Args and returns the first failure it meets. Plan and send do their long
 * part in a BlockingWork closure, which owns its inputs because it runs after the body has
 * returned. A send reads its token from the keychain, remembers the chosen place in the export
 * store, then hands the plan to the client of its target. Export errors become stable codes for
 * the caller in api_error.
 */
#include "zelto_desktop_lib/export/commands.hpp"

#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/data_dir.hpp"
#include "zelto_desktop_lib/core/job_progress.hpp"
#include "zelto_desktop_lib/core/store_lock.hpp"
#include "zelto_desktop_lib/export/records.hpp"
#include "zelto_desktop_lib/export/store.hpp"

#include <zelto_base/text.hpp>
#include <zelto_export/miro.hpp>
#include <zelto_export/notion.hpp>
#include <zelto_export/walk.hpp>
#include <zelto_i18n/i18n.hpp>
#include <zelto_platform/keychain.hpp>

namespace zelto_desktop_lib::export_ {

namespace {

using zelto_export::ExportError;
using zelto_export::Target;
using zelto_platform::keychain::Keychain;
using Kind = ExportError::Kind;

// Limits handed to the planner in plan_body; 65536 is 64 KiB.
constexpr std::uint64_t kMaxFiles = 200;
constexpr std::uint64_t kInlineMax = 65536;

// Reads a base address from the environment, falling back when the variable is unset or blank.
// Trailing slashes are dropped from either source, so " host/v1// " gives "host/v1" and a path can
// be appended with one slash.
std::string base_from(std::string_view var, std::string_view fallback) {
  auto value = data_dir::process_environment().var(var);
  std::string_view v = value ? zelto_base::text::trim_white_space(*value) : std::string_view{};
  if (v.empty()) v = fallback;
  while (v.ends_with('/')) v.remove_suffix(1);
  return std::string(v);
}

Outcome status_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto keychain = args.state<Keychain>();
  if (!keychain) return std::unexpected(keychain.error());
  return reply(Json(status((*state)->data_dir(), **keychain)));
}

// Stores a token for one target, or removes it when the text is blank, so clearing the field is
// how a user forgets a token. The reply is a fresh status, read after the change.
Outcome token_save_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto keychain = args.state<Keychain>();
  if (!keychain) return std::unexpected(keychain.error());
  auto kind = args.req<Target>("kind");
  if (!kind) return std::unexpected(kind.error());
  auto token = args.req<std::string>("token");
  if (!token) return std::unexpected(token.error());
  const auto trimmed = zelto_base::text::trim_white_space(*token);
  // The same account name is used by load_token, so what is saved here is what a later send finds.
  const auto account = token_account(*kind);
  auto done = trimmed.empty() ? (*keychain)->remove(account) : (*keychain)->set(account, trimmed);
  if (!done) return fail(ApiError::generic(done.error().message));
  return reply(Json(status((*state)->data_dir(), **keychain)));
}

// Arguments are checked here, before the work is handed over, so a bad one fails without walking
// the folder.
std::expected<BlockingWork, Failure> plan_body(Args& args) {
  auto root = args.path("root");
  if (!root) return std::unexpected(root.error());
  auto kind = args.req<Target>("kind");
  if (!kind) return std::unexpected(kind.error());
  auto lang = args.opt<std::string>("lang");
  if (!lang) return std::unexpected(lang.error());
  return BlockingWork(
      [root = std::move(*root), kind = *kind, lang = std::move(*lang)]() -> Outcome {
        // A missing lang and one that Locale::parse does not know both end up as Korean.
        const auto locale = lang ? zelto_i18n::Locale::parse(*lang) : std::nullopt;
        const zelto_i18n::I18n i18n(locale.value_or(zelto_i18n::Locale::Korean));
        // The intro text is translated now and travels inside the plan, so the language is fixed
        // at planning time and not at sending.
        zelto_export::Options options{i18n.t("export-intro"), kMaxFiles, kInlineMax, false};
        auto plan = zelto_export::plan(root, kind, options);
        if (!plan) return fail(ApiError::generic(plan.error().message));
        return reply(Json(*plan));
      });
}

// Runs one export from start to end on the calling thread. The token comes first, so that without
// one nothing is remembered and no export turn is started.
std::expected<zelto_export::Sent, ApiError> send(AppState& state, const AppHandle& app,
                                                 Keychain& keychain, const SendInput& input) {
  const Target kind = input.plan.kind;
  auto token = load_token(keychain, kind);
  // A locked or missing keychain leaves the send without a token; its text says why.
  if (!token) return std::unexpected(ApiError{"export-unauthorized", token.error()});
  // The keychain answered but holds no token: the same code as above, with an empty text in place
  // of a reason.
  if (!*token) return std::unexpected(ApiError{"export-unauthorized", ""});

  // A blank place counts as none, and the clients get an empty optional.
  std::optional<std::string> place;
  if (input.place) {
    const auto t = zelto_base::text::trim_white_space(*input.place);
    if (!t.empty()) place = std::string(t);
  }
  // Remembered for the next send, which goes on without it when it cannot be.
  if (auto held = StoreLock::take(state.export_store_lock, state.data_dir() / kStoreName)) {
    // The whole record is loaded and one field changed, so the place of the other target survives.
    // An empty place clears the remembered one. The lock is held across load and save, or two
    // sends could overwrite each other's field.
    Saved saved = load_saved(state.data_dir());
    (kind == Target::Miro ? saved.miro_board : saved.notion_parent) = place;
    (void)save_saved(state.data_dir(), saved);
  }

  // The turn is taken before the tracker is built, since the watch needs the number of this export
  // to go with the shared counter.
  const std::uint64_t turn = state.start_export();
  Progress tracker(app, CancelWatch{&state.export_turn, turn});
  zelto_export::Progress progress;
  // Totals come from the plan, not from the disk: files of 100 and 250 bytes give a total of 2 and
  // a bytes_total of 350.
  progress.total = input.plan.files.size();
  for (const auto& f : input.plan.files) progress.bytes_total += f.bytes;
  // The hook refers to tracker, which is declared earlier in this function and so outlives
  // progress. Its return value carries the tracker's answer back to the client.
  progress.hook = [&tracker](const zelto_export::Snapshot& s) {
    return tracker.emit_progress(s.done, s.total, s.current, s.bytes_done, s.bytes_total);
  };
  const std::string root = input.root.string();
  auto sent =
      kind == Target::Miro
          ? zelto_export::miro::send(**token, place, root, input.plan, client_config(), progress)
          : zelto_export::notion::send(**token, place, root, input.plan, client_config(), progress);
  if (!sent) return std::unexpected(api_error(sent.error()));
  return std::move(*sent);
}

// Like plan_body, this only checks and gathers; the network work happens in the closure.
std::expected<BlockingWork, Failure> send_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  auto keychain = args.state<Keychain>();
  if (!keychain) return std::unexpected(keychain.error());
  auto input = args.req<SendInput>("input");
  if (!input) return std::unexpected(input.error());
  // The closure keeps just the address of the app handle, so the handle must outlive the work. The
  // input is moved in and belongs to the closure.
  const AppHandle* app = &args.app();
  return BlockingWork(
      [state = *state, keychain = *keychain, app, input = std::move(*input)]() -> Outcome {
        auto sent = send(*state, *app, *keychain, input);
        if (!sent) return fail(sent.error());
        return reply(Json(*sent));
      });
}

Outcome cancel_body(Args& args) {
  auto state = args.state<AppState>();
  if (!state) return std::unexpected(state.error());
  (*state)->cancel_export();
  return reply(nullptr);
}

// Opens a page in the user's browser, but only when openable accepts its address; a refused
// address comes back as the error text.
Outcome open_body(Args& args) {
  auto opener = args.state<browse::Opener>();
  if (!opener) return std::unexpected(opener.error());
  auto url = args.req<std::string>("url");
  if (!url) return std::unexpected(url.error());
  if (!openable(*url)) return fail(ApiError::generic(*url));
  if (auto opened = (*opener)->open_uri(*url); !opened)
    return fail(ApiError::generic(opened.error()));
  return reply(nullptr);
}

}  // namespace

// Built anew for each send, so the environment variables are read at that moment. The timeout is
// 60 seconds.
zelto_export::ClientConfig client_config() {
  zelto_export::ClientConfig c;
  c.notion_base = base_from(kNotionUrlVar, kNotionDefault);
  c.miro_base = base_from(kMiroUrlVar, kMiroDefault);
  c.timeout = std::chrono::seconds(60);
  return c;
}

// Maps an export error to a code the caller can match on, with a text for details.
ApiError api_error(const ExportError& e) {
  switch (e.kind) {
    case Kind::unauthorized:
      return {"export-unauthorized", e.display()};
    case Kind::not_found:
      return {"export-parent-not-shared", e.display()};
    case Kind::rate_limited:
      return {"export-rate-limited", e.display()};
    case Kind::board_limit:
      return {"export-too-many-boards", e.display()};
    case Kind::bad_target:
      return {"export-bad-target", e.display()};
    case Kind::connection:
      return {"export-network", e.text};
    case Kind::http:
      // The server's own code is kept beside the status: status 500 with code "internal" reads
      // "500 internal".
      return {"export-api", std::to_string(e.status) + " " + e.code};
    case Kind::file:
      return {"export-io", e.display()};
    case Kind::cancelled:
      return {"export-cancelled", e.display()};
  }
  // Reached only if kind holds a value outside the cases above.
  return ApiError::generic(e.display());
}

// Accepts https pages of Miro and Notion. The comparison is exact and case-sensitive, so an
// upper-case scheme or host is refused.
bool openable(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (!url.starts_with(kScheme)) return false;
  std::string_view rest = url.substr(kScheme.size());
  // The host runs to the first slash, question mark or hash, or to the end if there is none. A
  // port or user name stays in it, so "miro.com:443" matches nothing and is refused.
  const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
  return host == "miro.com" || host == "www.miro.com" || host == "notion.so" ||
         host == "www.notion.so" ||
         (host.size() > std::string_view(".notion.site").size() && host.ends_with(".notion.site"));
}

// Bodies that return BlockingWork must go through blocking_command; the others produce their
// Outcome directly.
void add_export_commands(CommandTable& table) {
  table.add(task_command("export_status", status_body));
  table.add(task_command("export_token_save", token_save_body));
  table.add(blocking_command("export_plan", plan_body));
  table.add(blocking_command("export_send", send_body));
  table.add(inline_command("export_cancel", cancel_body));
  table.add(task_command("export_open", open_body));
}

}  // namespace zelto_desktop_lib::export_
