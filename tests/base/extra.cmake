# Converter libraries the editor-tool simulation tests load: "qv7rtext.so" (version 1) and "qv7rtext-d.so"
# (version 2, payloads marked "d:"), built beside the test program as the game finds them beside itself.
foreach(variant plain debug)
  add_library(qv7r_converter_${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/base/data/fixtures/qv7r_converter.cpp)
  target_include_directories(qv7r_converter_${variant} PRIVATE ${CMAKE_SOURCE_DIR}/lib/base)
  set_target_properties(qv7r_converter_${variant} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_dependencies(test_base qv7r_converter_${variant})
endforeach()
set_target_properties(qv7r_converter_plain PROPERTIES OUTPUT_NAME "qv7rtext")
set_target_properties(qv7r_converter_debug PROPERTIES OUTPUT_NAME "qv7rtext-d")
target_compile_definitions(qv7r_converter_debug PRIVATE CONVERTER_VERSION=2 CONVERTER_MARK="d:")
# The OpenAL Soft device and Ogg music tracks are tested against the real libraries.
target_link_libraries(test_base PRIVATE quelm_platform_real quelm_tools_music)
