# Classification: the tree pass, the view builder and the rule set use the classifier.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_affinity)
