# The scan cache keeps scan trees in the scan library's store format.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_scan)
