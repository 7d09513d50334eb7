# The ThreadSanitizer build: only the engine's threaded modules (the sound layer's repeat thread, the music
# feeder, the CD folder player), what they stand on and their tests, in one program test_threaded. Everything
# else runs no thread of its own and is checked by the main and the address-sanitizer builds; compiling the whole
# engine, the tools and the game here again took most of this build's time for nothing it runs.
set(quelm_threaded_engine core data math sound)
set(quelm_threaded_sources "")
foreach(folder ${quelm_threaded_engine})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/base/${folder}/*.cpp)
  list(APPEND quelm_threaded_sources ${found})
endforeach()
# The ambient sources keep their own object grid.
list(APPEND quelm_threaded_sources ${CMAKE_SOURCE_DIR}/lib/base/level/xobjlist.cpp)
add_library(quelm_threaded STATIC ${quelm_threaded_sources})
target_include_directories(quelm_threaded PUBLIC ${CMAKE_SOURCE_DIR}/lib/base)
target_link_libraries(quelm_threaded PUBLIC quelm_debug quelm_platform_real)

# The data tools the sound tests write their samples, containers and music tracks with.
file(GLOB quelm_threaded_tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/lib/sound/*.cpp)
list(APPEND quelm_threaded_tools ${CMAKE_SOURCE_DIR}/tools/lib/bit/bit_entries.cpp
     ${CMAKE_SOURCE_DIR}/tools/lib/bit/bit_writer.cpp ${CMAKE_SOURCE_DIR}/tools/lib/bit/engine_session.cpp)
add_library(quelm_threaded_tools STATIC ${quelm_threaded_tools})
target_link_libraries(quelm_threaded_tools PUBLIC quelm_threaded PkgConfig::VORBIS)

find_package(GTest REQUIRED)
file(GLOB quelm_threaded_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/base/sound/*.cpp)
add_executable(test_threaded ${quelm_threaded_tests} ${CMAKE_SOURCE_DIR}/tests/support/temp_dir.cpp
                             ${CMAKE_SOURCE_DIR}/tests/support/log_capture.cpp)
target_include_directories(test_threaded PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(test_threaded PRIVATE quelm_threaded_tools GTest::gtest GTest::gtest_main)
quelm_path_header(test_threaded QUELM_TEST_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}" QUELM_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
