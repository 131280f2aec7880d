// The windowless application as zelto-invoke builds it.
#include "zelto_desktop_lib/application.hpp"

#include "zelto_desktop_lib/core/app_state.hpp"
#include "zelto_desktop_lib/core/progress.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace zelto_desktop_lib;

// Keeps each event as one line, the name followed by the compact JSON, so that a test compares the
// member order too.
class Recorder final : public EventSink {
 public:
  void emit(std::string_view event, const Json& payload) override {
    lines.push_back(std::string(event) + " " + zelto_base::record::compact(payload));
  }
  std::vector<std::string> lines;
};

TEST(Application, RegistersTheStateAndCarriesEventsToTheSinkSetLater) {
  ::setenv("ZELTO_DATA_DIR", "/tmp/zelto-app-test-data", 1);
  // The data folder comes from the environment variable, which therefore has to be set before the
  // application is built.
  auto built = make_application();
  ASSERT_TRUE(built) << built.error();
  auto state = built->app->registry.get<AppState>();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->data_dir(), "/tmp/zelto-app-test-data");
  EXPECT_NE(built->table.find("settings_get"), nullptr);
  EXPECT_NE(built->table.find("cancel_scan"), nullptr);

  // zelto-invoke installs its event printer after the application is built.
  auto recorder = std::make_shared<Recorder>();
  built->app->events = recorder;
  // emit is given no application, yet its event must reach the recorder installed just above. A
  // sink remembered while building would miss it.
  progress::emit("refresh", 0, 0, "");
  EXPECT_EQ(recorder->lines,
            std::vector<std::string>{
                R"(work-progress {"stage":"refresh","done":0,"total":0,"name":""})"});
  ::unsetenv("ZELTO_DATA_DIR");
}

}  // namespace
