// The duplicate search command: a search of one root on the calling (blocking) thread at
// idle disk priority, cancelled by dup_cancel or by a newer search.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/command.hpp"

#include <zelto_dup/find.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace zelto_desktop_lib {

class AppState;
class CommandTable;

struct DupFindRequest {
  std::string root;
  std::optional<std::uint32_t> min_mb;
};

// A stop answers {"scan-cancelled", ""}; any other failure "scan-failed" with its text.
ApiError dup_error(const zelto_dup::Error& error);

// dup_find also answers "dup-virtual-folder" (detail: the root) for a root on a virtual
// file system such as /proc or /dev.

std::expected<zelto_dup::Found, ApiError> dup_find(AppState& state, const AppHandle& app,
                                                   const DupFindRequest& request);

// dup_find and dup_cancel.
void add_dup_commands(CommandTable& table);

}  // namespace zelto_desktop_lib
