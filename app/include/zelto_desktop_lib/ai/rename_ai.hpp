// rename_ai: the connected provider fills a naming rule's AI fields for the files of one
// folder, from their names alone.
#pragma once

#include "zelto_desktop_lib/browse/entry.hpp"
#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_platform/keychain.hpp>

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zelto_desktop_lib {

// Folder entries by name in plain byte order, stable.
void sort_entries_by_name(std::vector<browse::Entry>& entries);

}  // namespace zelto_desktop_lib

namespace zelto_desktop_lib::ai {

struct NamingRequest {
  std::string folder;
  std::string rule;  // the naming rule as typed
  std::optional<std::string> lang;
};

// {file name: {field: value}} for the files that got a value, field names without "ai:";
// keys in byte order. The rename preview finds these values by file name.
std::expected<nlohmann::ordered_json, ApiError> rename_ai(const std::filesystem::path& data_dir,
                                                          zelto_platform::keychain::Keychain& keys,
                                                          const NamingRequest& request);

// rename_ai (blocking).
void add_rename_ai_command(CommandTable& table);

}  // namespace zelto_desktop_lib::ai
