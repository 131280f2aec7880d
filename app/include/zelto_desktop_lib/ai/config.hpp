// The saved AI connection (ai.json in the data directory), the provider keys in the
// keychain, and the view of both that the settings screen draws. Keys never enter the
// file, a reply or a log.
#pragma once

#include "zelto_desktop_lib/ai/records.hpp"
#include "zelto_desktop_lib/core/api_error.hpp"

#include <zelto_ai/provider.hpp>
#include <zelto_platform/keychain.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelto_desktop_lib::ai {

using zelto_platform::keychain::Keychain;

inline constexpr std::string_view kStoreName = "ai.json";
inline constexpr std::size_t kStoreMaxBytes = 64 * 1024;

// The saved connection; a missing or unreadable file gives Anthropic's defaults.
zelto_ai::ProviderConfig load_config(const std::filesystem::path& data_dir);

// The file's text: kind, base_url, model, big_payload, threshold; two-space indent.
std::string store_text(const zelto_ai::ProviderConfig& config);

// The kind's stored key when it is readable and not empty.
std::optional<std::string> load_key(Keychain& keychain, zelto_ai::ProviderKind kind);

// The settings view of a configuration; `has_key` asks the keychain.
ConfigView view_of(const zelto_ai::ProviderConfig& config, Keychain& keychain);

struct SaveRequest {
  zelto_ai::ProviderKind kind = zelto_ai::ProviderKind::Anthropic;
  std::string base_url;
  std::string model;
  std::optional<std::string> api_key;  // none keeps the stored key; blank deletes it
  std::optional<bool> big_payload;     // none takes the kind's default
  std::optional<double> threshold;     // kept only inside 0..1
};

// Writes ai.json (moving an unreadable one aside first), then stores or deletes the key.
// A key holding a control character is refused before anything is written.
std::expected<ConfigView, ApiError> save(const std::filesystem::path& data_dir, Keychain& keychain,
                                         const SaveRequest& request);

}  // namespace zelto_desktop_lib::ai
