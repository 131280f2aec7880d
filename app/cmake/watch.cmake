# The map after changes, from a shell: the refresh after a plan run, scan_after_change, and
# the disk watch of a session.
add_test(NAME cli.watch
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/watch_cli_test.sh $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.watch PROPERTIES TIMEOUT 600)
