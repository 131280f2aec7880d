/*
 * Connects the browse commands to the listing, text, inspect, launcher and opener code. Commands
 * that read the disk check their arguments first and return a closure that does the work later.
 * Commands that open something instead run to the end in one call and hand a URI or path to the
 * shared Opener. Both kinds end in an Outcome, which holds either a JSON reply or an ApiError, and
 * add_browse_commands binds each function to its command name.
 */
#include "zelto_desktop_lib/browse/commands.hpp"

#include "zelto_desktop_lib/browse/asset_grants.hpp"
#include "zelto_desktop_lib/browse/launcher.hpp"
#include "zelto_desktop_lib/browse/listing.hpp"
#include "zelto_desktop_lib/browse/opener.hpp"
#include "zelto_desktop_lib/browse/text.hpp"
#include "zelto_desktop_lib/inspect/inspect.hpp"

#include <zelto_base/path_text.hpp>

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>

namespace zelto_desktop_lib::browse {

namespace {

// Shortest gap between two progress events, so that a large folder does not send one event per
// entry.
constexpr auto kProgressEvery = std::chrono::milliseconds(150);

ApiError source_missing(const std::string& path) {
  return {"issue-source-missing", path};
}

// Follows links, so a link whose target is gone counts as missing, just like a path that does not
// exist.
std::optional<struct stat> stat_following(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool is_folder(const std::string& path) {
  auto st = stat_following(path);
  return st && S_ISDIR(st->st_mode);
}

// Success has no value to report, so the reply is a JSON null; the opener's message becomes a
// generic error.
Outcome opened(const std::expected<void, std::string>& r) {
  if (!r) return fail(ApiError::generic(r.error()));
  return reply(nullptr);
}

// Shows the file, by its resolved name, in the file manager.
Outcome reveal_real(Opener& opener, const std::string& path) {
  // With a null buffer realpath allocates the result with malloc, so it must be released with free
  // and not delete.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (!real) return fail(source_missing(path));
  return opened(opener.reveal(real.get()));
}

// The closure captures copies and no reference to `args`, because it runs after this function has
// returned. The raw `path` is used for reading the folder, while the lossy `display` form goes
// into JSON, which must hold valid UTF-8.
std::expected<BlockingWork, Failure> list_folder(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto grants = args.app().registry.get<AssetGrants>();
  auto events = args.app().events;
  return [path = std::move(*path), grants, events]() -> Outcome {
    if (grants) grants->grant_tree(path);  // a failed grant only keeps previews away
    const std::string display = zelto_base::path_text::lossy(path);
    // The clock starts before the listing does, so a folder read in under 150 ms sends no progress
    // event at all. With entries arriving at 100, 160 and 300 ms, only the one at 160 is reported,
    // since 300 - 160 is still below 150.
    auto last = std::chrono::steady_clock::now();
    auto listed = list_with(path, [&](std::size_t count) {
      const auto now = std::chrono::steady_clock::now();
      if (now - last < kProgressEvery) return;
      last = now;
      Json payload;
      payload["path"] = display;
      payload["count"] = count;
      events->emit("list-progress", payload);
    });
    if (!listed) return fail(ApiError::io("scan-failed", listed.error()));
    // Only `entries` is moved from; `more` is read afterwards from the same result and is
    // unaffected.
    FolderListing reply_record{display, parent_text(path), std::move(listed->entries),
                               listed->more};
    return reply(Json(reply_record));
  };
}

// Has no scan error to report: media() skips folders it cannot open, so an unreadable path gives
// an empty list.
std::expected<BlockingWork, Failure> list_media(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto kind = args.req<std::string>("kind");
  if (!kind) return std::unexpected(kind.error());
  auto grants = args.app().registry.get<AssetGrants>();
  return [path = std::move(*path), kind = std::move(*kind), grants]() -> Outcome {
    if (grants) grants->grant_tree(path);
    return reply(Json(media(path, kind, kMediaLimit)));
  };
}

std::expected<BlockingWork, Failure> read_text_command(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  return [path = std::move(*path)]() -> Outcome {
    auto text = read_text(path);
    if (!text) return fail(ApiError::io("scan-failed", text.error()));
    return reply(Json(*text));
  };
}

std::expected<BlockingWork, Failure> inspect_file(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  // Two layers: the outer one fails on a malformed argument, the inner one is empty when the
  // argument is absent, which then counts as offset 0.
  auto offset = args.opt<std::int32_t>("utcOffset");
  if (!offset) return std::unexpected(offset.error());
  auto grants = args.app().registry.get<AssetGrants>();
  auto readers = args.app().registry.get<inspect::Readers>();
  return [path = std::move(*path), offset = offset->value_or(0), grants, readers]() -> Outcome {
    // Previews of the file and its neighbours, whether or not the file itself exists.
    if (auto parent = parent_text(path); grants && parent && !parent->empty()) {
      grants->grant_children(*parent);
    }
    // Without registered readers a default-constructed set is used, so inspection still runs.
    auto facts = inspect::inspect(path, offset, readers ? *readers : inspect::Readers{});
    if (!facts) return fail(source_missing(path));
    return reply(Json(*facts));
  };
}

// The arguments are still checked, so a bad call gets its argument error rather than "thumb-none".
std::expected<BlockingWork, Failure> image_thumb(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto size = args.req<std::uint32_t>("size");
  if (!size) return std::unexpected(size.error());
  // No thumbnails are made here: the photo strip shows each picture through the asset
  // protocol instead, so no picture is decoded on the back end's behalf.
  return []() -> Outcome { return fail(ApiError{"thumb-none", ""}); };
}

// Finding no launcher is a normal answer here, sent as null; launch_game treats the same result as
// an error.
std::expected<BlockingWork, Failure> game_launcher(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  return [path = std::move(*path)]() -> Outcome {
    auto found = launcher(path);
    return reply(found ? Json(*found) : Json(nullptr));
  };
}

// Takes only the folder and looks the launcher up again, so the URI that is opened is the one
// built by launcher() and never one supplied by the caller.
Outcome launch_game(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto opener = args.state<Opener>();
  if (!opener) return std::unexpected(opener.error());
  auto found = launcher(*path);
  if (!found) return fail(ApiError{"game-no-launcher", ""});
  return opened((*opener)->open_uri(found->target));
}

// The order matters: existence is tested first, then runs_when_opened, and only a file that passes
// both is turned into a URI for its default application.
Outcome open_file(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto opener = args.state<Opener>();
  if (!opener) return std::unexpected(opener.error());
  if (!stat_following(*path)) return fail(source_missing(*path));
  // A program or launcher file is shown, never started.
  if (runs_when_opened(*path)) return reveal_real(**opener, *path);
  auto uri = file_uri(*path);
  if (!uri) return fail(ApiError::generic(uri.error()));
  return opened((*opener)->open_uri(*uri));
}

// The folder test keeps files out of this path, which does not consult runs_when_opened as
// open_file does.
Outcome open_folder(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto opener = args.state<Opener>();
  if (!opener) return std::unexpected(opener.error());
  if (!is_folder(*path)) return fail(source_missing(*path));
  auto uri = file_uri(*path);
  if (!uri) return fail(ApiError::generic(uri.error()));
  return opened((*opener)->open_uri(*uri));
}

Outcome reveal_file(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto opener = args.state<Opener>();
  if (!opener) return std::unexpected(opener.error());
  return reveal_real(**opener, *path);
}

Outcome open_in_vscode(Args& args) {
  auto path = args.path("path");
  if (!path) return std::unexpected(path.error());
  auto opener = args.state<Opener>();
  if (!opener) return std::unexpected(opener.error());
  if (!is_folder(*path)) return fail(source_missing(*path));
  return opened((*opener)->open_uri(vscode_url(*path)));
}

}  // namespace

// The wrapper must match the function's return type: those returning BlockingWork go through
// blocking_command, those returning an Outcome directly through task_command.
void add_browse_commands(CommandTable& table) {
  table.add(blocking_command("list_folder", list_folder));
  table.add(blocking_command("list_media", list_media));
  table.add(blocking_command("read_text", read_text_command));
  table.add(blocking_command("inspect_file", inspect_file));
  table.add(blocking_command("image_thumb", image_thumb));
  table.add(blocking_command("game_launcher", game_launcher));
  table.add(task_command("launch_game", launch_game));
  table.add(task_command("open_file", open_file));
  table.add(task_command("open_folder", open_folder));
  table.add(task_command("reveal_file", reveal_file));
  table.add(task_command("open_in_vscode", open_in_vscode));
}

}  // namespace zelto_desktop_lib::browse
