# The MCP server: Boost.Beast's HTTP parser over Boost.Asio, both header-only.
find_package(Boost 1.74 REQUIRED)
target_link_libraries(zelto_desktop_lib PUBLIC Boost::headers)

# The endpoint as a client meets it, in a zelto-invoke session with a real keyring; and
# without any Secret Service.
find_program(ZELTO_PYTHON3 python3 REQUIRED)
add_test(NAME mcp.session
         COMMAND ${ZELTO_KEYRING_SESSION} ${ZELTO_PYTHON3}
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/mcp_session_test.py $<TARGET_FILE:zelto-invoke>)
add_test(NAME mcp.no_secret_service
         COMMAND env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus
                 ${ZELTO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/tests/mcp_session_test.py
                 $<TARGET_FILE:zelto-invoke> --no-secret-service)
set_tests_properties(mcp.session mcp.no_secret_service PROPERTIES TIMEOUT 240)

# The plan, search and summary tools in a session of their own.
add_test(NAME mcp.tools
         COMMAND ${ZELTO_KEYRING_SESSION} ${ZELTO_PYTHON3}
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/mcp_tools_test.py $<TARGET_FILE:zelto-invoke>)
set_tests_properties(mcp.tools PROPERTIES TIMEOUT 240)

# The stdio bridge against a fake endpoint.
add_test(NAME mcp.stdio
         COMMAND ${ZELTO_KEYRING_SESSION} ${ZELTO_PYTHON3}
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/mcp_stdio_test.py $<TARGET_FILE:zelto_desktop>
                 ${PROJECT_SOURCE_DIR}/testsupport/fake_http.py)
set_tests_properties(mcp.stdio PROPERTIES TIMEOUT 180)

# The official MCP SDK's client against the endpoint (its node project is the bench's).
find_program(ZELTO_NODE node)
if(ZELTO_NODE)
  add_test(NAME mcp.sdk_client
           COMMAND ${ZELTO_KEYRING_SESSION} ${ZELTO_NODE}
                   ${PROJECT_SOURCE_DIR}/bench/mcp/sdk_client_test.mjs $<TARGET_FILE:zelto-invoke>
                   $<TARGET_FILE:zelto_desktop>)
  set_tests_properties(mcp.sdk_client PROPERTIES TIMEOUT 120)
  # Sixteen SDK clients in one process, then sixteen processes: all served, never more than
  # sixteen connections at once.
  add_test(NAME mcp.sdk_many
           COMMAND ${ZELTO_KEYRING_SESSION} ${ZELTO_NODE}
                   ${PROJECT_SOURCE_DIR}/bench/mcp/sdk_many_test.mjs $<TARGET_FILE:zelto-invoke>)
  set_tests_properties(mcp.sdk_many PROPERTIES TIMEOUT 240)
endif()

# The real window: the server serves after start-up, and the settings' MCP tab shows it on
# and logs a call.
find_program(ZELTO_XVFB_RUN xvfb-run)
find_program(ZELTO_XDOTOOL xdotool)
if(ZELTO_XVFB_RUN AND ZELTO_XDOTOOL)
  add_test(NAME mcp_window
           COMMAND ${ZELTO_XVFB_RUN} -a -s "-screen 0 1400x900x24" ${ZELTO_KEYRING_SESSION}
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/mcp_window_test.sh
                   $<TARGET_FILE:zelto_desktop> $<TARGET_FILE:zelto-invoke>
                   ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(mcp_window PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77
                       ENVIRONMENT "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()

# An MCP client's run in the real window: the map drops the moved folder, and the toast's
# Undo puts it back.
find_program(ZELTO_XVFB Xvfb)
if(ZELTO_XVFB AND ZELTO_XDOTOOL)
  add_test(NAME mcp_run_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/xvfb_session.sh ${ZELTO_KEYRING_SESSION}
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/shell/mcp_run_window_test.sh
                   $<TARGET_FILE:zelto_desktop_driven> $<TARGET_FILE:zelto-invoke>
                   ${CMAKE_CURRENT_BINARY_DIR}/ui-artifacts)
  set_tests_properties(mcp_run_window PROPERTIES TIMEOUT 180)
endif()
