// What the exporter keeps: the destinations last used in export.json and one access token
// per service in the keychain.
#pragma once

#include "zelto_desktop_lib/export/records.hpp"

#include <zelto_export/plan.hpp>
#include <zelto_platform/keychain.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib::export_ {

inline constexpr std::string_view kStoreName = "export.json";

// The keychain account of a service's token: "export-token:notion", "export-token:miro".
std::string_view token_account(zelto_export::Target kind);

// Both destinations absent when the file is missing or unreadable.
Saved load_saved(const std::filesystem::path& data_dir);
// Rewrites export.json atomically (0600), its StoreLock held by the caller around the load
// and this save; an unreadable file is moved aside to export.json.bad first.
std::expected<void, std::error_code> save_saved(const std::filesystem::path& data_dir,
                                                const Saved& saved);

// The stored token; none when there is no entry or it is empty. A keychain that cannot be
// reached is its error, for the caller to tell.
std::expected<std::optional<std::string>, std::string> load_token(
    zelto_platform::keychain::Keychain& keychain, zelto_export::Target kind);

// The reply of export_status and export_token_save; a keychain that cannot be read counts
// as no token.
Status status(const std::filesystem::path& data_dir, zelto_platform::keychain::Keychain& keychain);

}  // namespace zelto_desktop_lib::export_
