# The system report helper mode of the program itself.
add_test(NAME sysreport.helper
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/sysreport_helper_test.sh $<TARGET_FILE:zelto_desktop>)
set_tests_properties(sysreport.helper PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
