# The scan command and the scan cache through zelto-invoke.
add_test(NAME cli.scan
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/scan_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.scan PROPERTIES TIMEOUT 120)

add_test(NAME cli.scan_view
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/scan_view_cli_test.sh $<TARGET_FILE:zelto-invoke>)

add_test(NAME cli.cache_groups
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/cache_groups_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.cache_groups PROPERTIES SKIP_RETURN_CODE 77)
