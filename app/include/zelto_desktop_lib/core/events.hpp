// Where the back end's named events go: the web view in the window, standard streams in
// zelto-invoke, a recorder in tests.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace zelto_desktop_lib {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Called from any thread.
  virtual void emit(std::string_view event, const nlohmann::ordered_json& payload) = 0;
};

// Drops every event.
class NullEventSink final : public EventSink {
 public:
  void emit(std::string_view /*event*/, const nlohmann::ordered_json& /*payload*/) override {}
};

}  // namespace zelto_desktop_lib
