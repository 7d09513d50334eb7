# Developer libraries the hook tests load: one with all five exports, one that lacks D_ctrl.
foreach(lib full partial)
  add_library(debuglib_${lib} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/debug/fixtures/debuglib.cpp)
  set_target_properties(debuglib_${lib} PROPERTIES PREFIX "" OUTPUT_NAME "debug_${lib}"
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/debuglibs)
  add_dependencies(test_debug debuglib_${lib})
endforeach()
target_compile_definitions(debuglib_partial PRIVATE DEBUGLIB_WITHOUT_CTRL=1)
quelm_path_header(test_debug DEBUGLIB_DIR "${CMAKE_CURRENT_BINARY_DIR}/debuglibs/")
