// The failure record every command body answers with: a catalogue message id and the
// particulars of this failure.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <system_error>

namespace zelto_desktop_lib {

struct ApiError {
  std::string_view code;  // a message id fixed in the program, never built at run time
  std::string detail;     // empty when there is nothing to add

  // An I/O failure under the id the caller names ("scan-failed", "share-collect-failed",
  // "err-generic").
  static ApiError io(std::string_view code, const std::error_code& ec) {
    return {code, ec.message()};
  }
  static ApiError generic(std::string detail) { return {"err-generic", std::move(detail)}; }

  nlohmann::ordered_json to_json() const {
    nlohmann::ordered_json j;
    j["code"] = std::string(code);
    j["detail"] = detail;
    return j;
  }
};

}  // namespace zelto_desktop_lib
