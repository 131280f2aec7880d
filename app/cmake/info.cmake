# Application information and the catalogue commands.
target_link_libraries(zelto_desktop_lib PUBLIC zelto_i18n ${CMAKE_DL_LIBS})
target_compile_definitions(zelto_desktop_lib PRIVATE ZELTO_VERSION="${PROJECT_VERSION}")
