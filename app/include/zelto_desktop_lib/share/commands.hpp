// The material exchange's commands and the helpers they share.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_share/collect.hpp>
#include <zelto_share/error.hpp>
#include <zelto_share/mine.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib {
class AppState;
}

namespace zelto_desktop_lib::share {

// The service when none is configured.
inline constexpr std::string_view kDefaultBase = "https://veskaro.zelto.app/api";

ApiError share_error(zelto_share::ShareError error);

// The service's base address from ZELTO_VESKARO_URL (the default when it is unset or
// blank), or none for the offline exchange (any value that is no http(s) address).
std::optional<std::string> base_url();
// The same rule on a given value of the variable.
std::optional<std::string> base_url_of(std::optional<std::string_view> value);

// The user's own posts, newest first; the interface's form leaves out the tokens.
std::vector<zelto_share::mine::MyPost> my_posts(const std::filesystem::path& data_dir);

// The folder's file list with fingerprints, at idle disk priority; it takes a new turn, so
// a collection already running stops ("share-cancelled"), as it does on share_cancel.
// Virtual file systems are never walked into; names the service would refuse are left
// out and, when `left_out` is given, named there.
std::expected<zelto_share::collect::FolderMeta, ApiError> share_collect(
    AppState& state, const AppHandle& app, std::string_view root,
    std::vector<std::string>* left_out = nullptr);

// The contact link to open for a method and value, or none when it is no https link of
// the method's own hosts.
std::optional<std::string> openable_link(std::string_view method, std::string_view value);

void add_collect_command(CommandTable& table);
void add_share_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::share
