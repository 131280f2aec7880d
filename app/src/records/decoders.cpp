/*
 * Maps record names to functions that decode a JSON text into the named type and write it back as
 * compact JSON. Each function is an instance of the same template, so a text passes through the
 * type's own reader and writer, and the result shows what the type kept of it. Errors from either
 * direction come back as text. record_decoders builds a new table on each call and keeps no shared
 * state.
 */
#include "zelto_desktop_lib/records/decoders.hpp"

#include <zelto_ai/provider.hpp>
#include <zelto_ai/vars.hpp>
#include <zelto_base/record.hpp>
#include <zelto_desktop_lib/cache/records.hpp>
#include <zelto_desktop_lib/export/records.hpp>
#include <zelto_desktop_lib/plans/note.hpp>
#include <zelto_desktop_lib/rules/records.hpp>
#include <zelto_desktop_lib/schedule/records.hpp>
#include <zelto_desktop_lib/schedule/tidy_inputs.hpp>
#include <zelto_desktop_lib/share/input.hpp>
#include <zelto_desktop_lib/subtitle/pick.hpp>
#include <zelto_desktop_lib/view/records.hpp>
#include <zelto_desktop_lib/watch/mark.hpp>
#include <zelto_dup/plan_input.hpp>
#include <zelto_export/plan.hpp>
#include <zelto_fsops/journal.hpp>
#include <zelto_fsops/op.hpp>
#include <zelto_fsops/plan.hpp>
#include <zelto_fsops/shortcut.hpp>
#include <zelto_share/api.hpp>
#include <zelto_share/collect.hpp>
#include <zelto_share/local.hpp>
#include <zelto_share/mine.hpp>
#include <zelto_sysreport/model.hpp>

namespace zelto_desktop_lib {

namespace {

using zelto_base::record::Json;

// Records whose writing can fail (paths that are not UTF-8) have write_json; the rest
// convert to JSON directly.
template <class T>
std::expected<std::string, std::string> reencode(std::string_view text) {
  // A text that does not decode ends here with the reader's message; nothing is written for it.
  auto value = zelto_base::record::decode<T>(text);
  if (!value) return std::unexpected(value.error());
  // Chosen at compile time for each type. Giving a type a write_json that is visible here switches
  // it to the branch that can report a write error.
  if constexpr (requires { write_json(*value); }) {
    auto j = write_json(*value);
    if (!j) return std::unexpected(j.error());
    return zelto_base::record::compact(*j);
  } else {
    // The conversion uses the type's to_json, which has no way to return an error value.
    Json j = *value;
    return zelto_base::record::compact(j);
  }
}

}  // namespace

// std::less<> lets callers look up a name by string_view without building a std::string. Keys must
// stay unique: assigning one twice would silently replace the earlier decoder.
std::map<std::string, RecordDecoder, std::less<>> record_decoders() {
  std::map<std::string, RecordDecoder, std::less<>> d;
  // operations and plans
  d["Op"] = reencode<zelto_fsops::Op>;
  // A second name for the same type; both keys must keep the same decoder.
  d["Operation"] = reencode<zelto_fsops::Op>;
  // The plain name belongs to the file operation plan; the exporter's plan is registered further
  // down under its qualified name.
  d["Plan"] = reencode<zelto_fsops::Plan>;
  d["Mode"] = reencode<zelto_fsops::Mode>;
  d["JournalLine"] = reencode<zelto_fsops::journal::JournalLine>;
  d["Phase"] = reencode<zelto_fsops::journal::Phase>;
  d["Retarget"] = reencode<zelto_fsops::shortcut::Retarget>;
  // views
  d["ScanView"] = reencode<view::ScanView>;
  d["CategoryView"] = reencode<view::CategoryView>;
  d["FolderView"] = reencode<view::FolderView>;
  d["ChildView"] = reencode<view::ChildView>;
  d["LooseView"] = reencode<view::LooseView>;
  // scan cache index
  d["IndexFile"] = reencode<cache::IndexFile>;
  // This is the cache's entry type, not the browse::Entry used for folder listings.
  d["Entry"] = reencode<cache::Entry>;
  d["NodeSet"] = reencode<cache::NodeSet>;
  d["Mark"] = reencode<watch::Mark>;
  // category rules
  d["Rules"] = reencode<rules::Rules>;
  // The three types from here on are also the elements of the lists in Rules, so one rule can be
  // decoded by itself.
  d["Custom"] = reencode<rules::Custom>;
  d["FolderRule"] = reencode<rules::FolderRule>;
  d["ClueRule"] = reencode<rules::ClueRule>;
  // duplicate plans
  d["DupPlanInput"] = reencode<zelto_dup::DupPlanInput>;
  d["DupPick"] = reencode<zelto_dup::DupPick>;
  // schedules and presets
  d["Job"] = reencode<schedule::Job>;
  // A bare vector of jobs, with no record type of its own around it.
  d["Jobs"] = reencode<std::vector<schedule::Job>>;
  d["LastRun"] = reencode<schedule::LastRun>;
  d["Every"] = reencode<schedule::Every>;
  // ScheduleInput and PresetInput sit directly in zelto_desktop_lib, hence no inner namespace
  // here.
  d["ScheduleInput"] = reencode<ScheduleInput>;
  d["PresetInput"] = reencode<PresetInput>;
  d["Vars"] = reencode<zelto_ai::Vars>;
  // AI configuration
  d["ProviderConfig"] = reencode<zelto_ai::ProviderConfig>;
  d["ProviderKind"] = reencode<zelto_ai::ProviderKind>;
  // plan notes and system pages
  d["Note"] = reencode<plans::Note>;
  d["Notes"] = reencode<plans::Notes>;
  // Registered with its namespace in the key, so a lookup of plain "Action" finds nothing in this
  // table.
  d["model::Action"] = reencode<zelto_sysreport::model::Action>;
  // subtitle choices
  d["Pick"] = reencode<subtitle::Pick>;
  d["PickMap"] = reencode<subtitle::PickMap>;
  // material exchange
  d["PostInput"] = reencode<share::PostInput>;
  d["ContactInput"] = reencode<share::ContactInput>;
  d["FolderMeta"] = reencode<zelto_share::collect::FolderMeta>;
  d["FileMeta"] = reencode<zelto_share::collect::FileMeta>;
  // The short key stands for the exchange's kind; ProviderKind above has a key of its own.
  d["Kind"] = reencode<zelto_share::api::Kind>;
  // Method and Contact come from the contact namespace, while the posts and pages around them come
  // from api.
  d["Method"] = reencode<zelto_share::contact::Method>;
  d["Contact"] = reencode<zelto_share::contact::Contact>;
  d["Post"] = reencode<zelto_share::api::Post>;
  d["FolderSummary"] = reencode<zelto_share::api::FolderSummary>;
  d["Page"] = reencode<zelto_share::api::Page>;
  d["MyPost"] = reencode<zelto_share::mine::MyPost>;
  d["Store"] = reencode<zelto_share::api::local::Store>;
  // export; the exporter's Plan and Action are named with their library, since plans
  // and system-page actions have the plain names
  d["zelto_export::Plan"] = reencode<zelto_export::Plan>;
  d["zelto_export::Action"] = reencode<zelto_export::Action>;
  d["PlannedFile"] = reencode<zelto_export::PlannedFile>;
  d["Target"] = reencode<zelto_export::Target>;
  d["Media"] = reencode<zelto_export::Media>;
  d["SkipReason"] = reencode<zelto_export::SkipReason>;
  // The namespace ends in an underscore because export is a C++ keyword.
  d["SendInput"] = reencode<export_::SendInput>;
  d["Saved"] = reencode<export_::Saved>;
  return d;
}

}  // namespace zelto_desktop_lib
