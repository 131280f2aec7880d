// zelto-invoke with the test-only commands added, for the dispatcher's own checks.
#include "test_commands.hpp"

#include "zelto_invoke/invoke.hpp"

int main(int argc, char** argv) {
  return zelto_invoke::main(argc, argv, [] {
    auto application = zelto_invoke::real_application();
    zelto_invoke::testing::add_test_commands(application.table);
    return application;
  });
}
