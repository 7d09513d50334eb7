# Installer content: setup.inf encoded from its UTF-8 source and the icon, both beside the setup program.
set(setup_content ${CMAKE_SOURCE_DIR}/content/setup)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/setup.inf ${CMAKE_BINARY_DIR}/quelm.svg
                   COMMAND setupinf encode ${setup_content}/setup.inf.txt ${CMAKE_BINARY_DIR}/setup.inf
                   COMMAND ${CMAKE_COMMAND} -E copy ${setup_content}/quelm.svg ${CMAKE_BINARY_DIR}/quelm.svg
                   DEPENDS setupinf ${setup_content}/setup.inf.txt ${setup_content}/quelm.svg
                   COMMENT "Encoding setup.inf" VERBATIM)
add_custom_target(content_setup ALL DEPENDS ${CMAKE_BINARY_DIR}/setup.inf ${CMAKE_BINARY_DIR}/quelm.svg)
