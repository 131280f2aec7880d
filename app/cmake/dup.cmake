# The duplicate finder's commands as zelto-invoke meets them.
add_test(NAME cli.dup
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/dup_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.dup PROPERTIES TIMEOUT 300)
