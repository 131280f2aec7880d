# The record model: libraries that own records, and the shell tests of zelto-invoke --decode.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_fsops zelto_dup zelto_ai zelto_play
                      zelto_sysreport zelto_share zelto_export)

add_test(NAME records.decode
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/decode_test.sh $<TARGET_FILE:zelto-invoke>)
# Every decoder's output pinned byte for byte; remade on purpose with --regenerate.
add_test(NAME records.decode_golden
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/decode_golden_test.sh
                 $<TARGET_FILE:zelto-invoke>)
set_tests_properties(records.decode_golden PROPERTIES ENVIRONMENT
                     "ZELTO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
