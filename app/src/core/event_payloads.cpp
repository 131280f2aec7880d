/*
 * Turns progress and result events into JSON objects and checks event names. Each to_json copies
 * the fields under fixed keys, which whoever reads the events depends on, so renaming a key
 * changes what they receive.
 */
#include "zelto_desktop_lib/core/event_payloads.hpp"

#include <algorithm>

namespace zelto_desktop_lib::events {

Json WorkProgress::to_json() const {
  Json j;
  j["stage"] = stage;
  j["done"] = done;
  j["total"] = total;
  j["name"] = name;
  return j;
}

Json ShareProgress::to_json() const {
  Json j;
  j["files"] = files;
  j["bytes_hashed"] = bytes_hashed;
  j["total_bytes"] = total_bytes;
  return j;
}

Json ExportProgress::to_json() const {
  Json j;
  j["done"] = done;
  j["total"] = total;
  j["current"] = current;
  j["bytes_done"] = bytes_done;
  j["bytes_total"] = bytes_total;
  return j;
}

Json ScanProgress::to_json() const {
  Json j;
  j["dirs"] = dirs;
  j["files"] = files;
  j["bytes"] = bytes;
  j["resumed"] = resumed;
  j["fast"] = fast;
  return j;
}

Json ScanPhase::to_json() const {
  Json j;
  j["phase"] = phase;
  j["done"] = done;
  j["total"] = total;
  return j;
}

Json DupProgress::to_json() const {
  Json j;
  j["stage"] = stage;
  j["files"] = files;
  j["bytes"] = bytes;
  j["total"] = total;
  return j;
}

Json McpRan::to_json() const {
  // A plain (sorted) object: the order of a free JSON value.
  nlohmann::json j;
  j["client"] = client;
  j["done"] = done;
  j["plan_id"] = plan_id;
  j["summary"] = summary;
  // Left out altogether when unset, not written as null, so a reader must test whether the key is
  // there.
  if (undone) j["undone"] = *undone;
  return Json(j);
}

bool valid_event_name(std::string_view name) {
  // The test for empty is needed because all_of is true for an empty range. For example, scan:done
  // passes, while scan.done and a name with a space fail.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

}  // namespace zelto_desktop_lib::events
