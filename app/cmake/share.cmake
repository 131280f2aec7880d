# The material exchange's commands as zelto-invoke meets them, on the offline exchange.
add_test(NAME cli.share
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/share_cli_test.py
                 $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.share PROPERTIES TIMEOUT 300)

# Collection, contact links and the service client through zelto-invoke, against b3sum,
# strace, a recording https handler and the scriptable fake service.
add_test(NAME cli.share_collect
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/share_collect_cli_test.py
                 $<TARGET_FILE:zelto-invoke> ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(cli.share_collect PROPERTIES TIMEOUT 300)
