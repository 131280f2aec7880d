// The exporter's commands: export_status, export_token_save, export_plan, export_send,
// export_cancel and export_open.
#pragma once

#include "zelto_desktop_lib/core/api_error.hpp"
#include "zelto_desktop_lib/core/dispatch.hpp"

#include <zelto_export/error.hpp>
#include <zelto_export/send.hpp>

#include <string>
#include <string_view>

namespace zelto_desktop_lib::export_ {

inline constexpr std::string_view kNotionUrlVar = "ZELTO_NOTION_URL";
inline constexpr std::string_view kMiroUrlVar = "ZELTO_MIRO_URL";
inline constexpr std::string_view kNotionDefault = "https://api.notion.com";
inline constexpr std::string_view kMiroDefault = "https://api.miro.com";

// The service addresses from the environment (defaults when unset or blank), 60 s a request.
zelto_export::ClientConfig client_config();

// The error record of a failed send: one message id per kind.
ApiError api_error(const zelto_export::ExportError& e);

// Whether export_open may open the address: https on the services' own web hosts only.
bool openable(std::string_view url);

void add_export_commands(CommandTable& table);

}  // namespace zelto_desktop_lib::export_
