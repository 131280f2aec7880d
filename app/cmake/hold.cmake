# The holding area through zelto-invoke: the listing and emptying into the real Trash
# (GIO's freedesktop.org Trash in a private home).
add_test(NAME cli.hold
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/hold_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.hold PROPERTIES TIMEOUT 300)
