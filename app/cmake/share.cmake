# The material exchange's commands as zelto-invoke meets them, on the offline exchange.
add_test(NAME cli.share
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/share_cli_test.py
                 $<TARGET_FILE:zelto-invoke>)
set_tests_properties(cli.share PROPERTIES TIMEOUT 300)
