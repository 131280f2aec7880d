// The exporter's exchange with the interface and its store export.json. Tokens stay in
// the keychain; Status says only whether each one is stored.
#pragma once

#include <zelto_base/record.hpp>
#include <zelto_export/plan.hpp>
#include <zelto_fsops/path_json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_desktop_lib::export_ {

// The argument `input` of export_send.
struct SendInput {
  zelto_fsops::Path root;  // the plan's paths are relative to it
  zelto_export::Plan plan;
  std::optional<std::string> place;  // a Notion parent page or a Miro board, address or id
};

// The destinations last used.
struct Saved {
  std::optional<std::string> notion_parent;
  std::optional<std::string> miro_board;
};

struct Status {
  bool notion_token = false;
  bool miro_token = false;
  std::optional<std::string> notion_parent;
  std::optional<std::string> miro_board;
};

zelto_base::record::Result read_record(const zelto_base::json::Node& n, SendInput& out);
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Saved& out);

// For zelto-invoke --decode; fails only for a root that is not UTF-8.
std::expected<zelto_base::record::Json, std::string> write_json(const SendInput& in);
void to_json(zelto_base::record::Json& j, const Saved& s);
void to_json(zelto_base::record::Json& j, const Status& s);

}  // namespace zelto_desktop_lib::export_
