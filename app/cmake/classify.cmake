# Classification: the tree pass, the view builder and the rule set use the classifier.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_affinity)

add_test(NAME cli.rules
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/rules_cli_test.sh $<TARGET_FILE:zelto-invoke>)
