/*
 * Checks the exact JSON text of the model: how an action word is read and written back, what the
 * reader says about a bad one, and how a whole finding is laid out. Comparing compact text also
 * fixes the order of the keys.
 */
#include "zelto_sysreport/model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zelto_sysreport::model;
using zelto_base::record::compact;
using zelto_base::record::Json;

// Gives the error text in place of the JSON, so one table can hold accepted and refused input.
std::string read_action(const std::string& text) {
  auto a = zelto_base::record::decode<Action>(text);
  if (!a) return a.error();
  return compact(Json(*a));
}

TEST(SysreportModel, ActionWords) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The column is where the bad value ends: 12 letters and two quotes make 14.
  const std::vector<Case> cases = {
      {R"("open-storage")", R"("open-storage")"},
      {R"({"open-storage":null})", R"("open-storage")"},
      {R"("open-windows-features")", R"("open-windows-features")"},
      {R"("open-storagE")",
       "unknown variant `open-storagE`, expected one of `open-windows-security`, "
       "`open-windows-update`, "
       "`open-update-troubleshooter`, `open-firewall`, `open-event-viewer`, `open-startup-apps`, "
       "`open-remote-desktop-settings`, `open-accounts`, `open-storage`, `open-services`, "
       "`open-uac-settings`, `open-windows-features` at line 1 column 14"},
      {"3", "invalid type: integer `3`, expected enum Action at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_action(c.in), c.out) << c.in;
}

TEST(SysreportModel, FindingWritten) {
  Finding f{"sys-x", Area::Startup, Severity::Critical,      2,
            10,      std::nullopt,  {{"last_boot", "cold"}}, Action::OpenStorage};
  EXPECT_EQ(
      compact(Json(f)),
      R"({"id":"sys-x","area":"startup","severity":"critical","count":2,"first_at":10,"last_at":null,)"
      R"("facts":[["last_boot","cold"]],"action":"open-storage"})");
  // Empty and zero members are still written, as 0, null or [], and not left out.
  EXPECT_EQ(
      compact(Json(Finding{"i", Area::Intrusion, Severity::Warn, 0, {}, {}, {}, {}})),
      R"({"id":"i","area":"intrusion","severity":"warn","count":0,"first_at":null,"last_at":null,)"
      R"("facts":[],"action":null})");
}

}  // namespace
