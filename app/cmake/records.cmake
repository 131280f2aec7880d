# The record model: libraries that own records, and the shell test of zelto-invoke --decode.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_fsops zelto_dup zelto_ai zelto_play
                      zelto_sysreport zelto_share zelto_export)

add_test(NAME records.decode
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/decode_test.sh $<TARGET_FILE:zelto-invoke>)
