// Findings of the system report, and the system pages a finding can offer to open.
#pragma once

#include <zelto_base/record.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto_sysreport::model {

// The JSON form uses the names in the tables below, so reordering these enumerators does not
// change the text.
enum class Area : std::uint8_t { Intrusion, Update, Protection, Config, Startup };
// Declared from mildest to gravest, so comparing two values with < ranks them.
enum class Severity : std::uint8_t { Info, Warn, Critical };

// A new action needs an enumerator here, a row in kActions and a larger array bound there.
enum class Action : std::uint8_t {
  OpenWindowsSecurity,
  OpenWindowsUpdate,
  OpenUpdateTroubleshooter,
  OpenFirewall,
  OpenEventViewer,
  OpenStartupApps,
  OpenRemoteDesktopSettings,
  OpenAccounts,
  OpenStorage,
  OpenServices,
  OpenUacSettings,
  OpenWindowsFeatures,
};

// Pairs each value with its JSON name. The bound is written by hand: more rows than it allows do
// not compile, but an enumerator without a row is not caught by this declaration.
inline constexpr std::array<zelto_base::record::Variant<Area>, 5> kAreas{{
    {Area::Intrusion, "intrusion"},
    {Area::Update, "update"},
    {Area::Protection, "protection"},
    {Area::Config, "config"},
    {Area::Startup, "startup"},
}};

inline constexpr std::array<zelto_base::record::Variant<Severity>, 3> kSeverities{{
    {Severity::Info, "info"},
    {Severity::Warn, "warn"},
    {Severity::Critical, "critical"},
}};

// These names are also what an incoming action is written as, so renaming one breaks callers that
// still send the old text.
inline constexpr std::array<zelto_base::record::Variant<Action>, 12> kActions{{
    {Action::OpenWindowsSecurity, "open-windows-security"},
    {Action::OpenWindowsUpdate, "open-windows-update"},
    {Action::OpenUpdateTroubleshooter, "open-update-troubleshooter"},
    {Action::OpenFirewall, "open-firewall"},
    {Action::OpenEventViewer, "open-event-viewer"},
    {Action::OpenStartupApps, "open-startup-apps"},
    {Action::OpenRemoteDesktopSettings, "open-remote-desktop-settings"},
    {Action::OpenAccounts, "open-accounts"},
    {Action::OpenStorage, "open-storage"},
    {Action::OpenServices, "open-services"},
    {Action::OpenUacSettings, "open-uac-settings"},
    {Action::OpenWindowsFeatures, "open-windows-features"},
}};

// The times and the action are optional, so "no time known" stays distinct from a time of 0. The
// facts are a vector of pairs, which keeps their order and permits a repeated name.
struct Finding {
  std::string id;  // a message id
  Area area = Area::Config;
  Severity severity = Severity::Info;
  std::uint64_t count = 0;
  std::optional<std::uint64_t> first_at;
  std::optional<std::uint64_t> last_at;
  std::vector<std::pair<std::string, std::string>> facts;  // name, value
  std::optional<Action> action;
};

// system_open reads its `action` argument with this.
zelto_base::record::Result read_record(const zelto_base::json::Node& n, Action& out);

// These sit in the namespace of their types so that the JSON library finds them by
// argument-dependent lookup. Only Action also has a reader declared here.
void to_json(zelto_base::record::Json& j, const Area& a);
void to_json(zelto_base::record::Json& j, const Severity& s);
void to_json(zelto_base::record::Json& j, const Action& a);
void to_json(zelto_base::record::Json& j, const Finding& f);

}  // namespace zelto_sysreport::model
