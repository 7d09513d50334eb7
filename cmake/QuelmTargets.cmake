# Helpers that turn a folder of sources into a target, so new modules need no CMake edits.

# A static library of every .cpp in a folder and its subfolders. EXCLUDE drops the files whose paths match a
# regular expression; ONLY keeps just those.
function(quelm_glob_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDE;ONLY" "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(arg_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
  endif()
  if(arg_ONLY)
    list(FILTER sources INCLUDE REGEX "${arg_ONLY}")
  endif()
  if(NOT TARGET ${name})
    add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
endfunction()

# One GoogleTest program per test folder (its subfolders included), its cases registered with CTest.
function(quelm_test_area area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  # fixtures/ folders hold sources of helper programs and libraries that extra.cmake builds.
  list(FILTER sources EXCLUDE REGEX "/fixtures/")
  if(QUELM_TEST_ONLY)
    # A build that runs a few suites (ThreadSanitizer) compiles only the files whose names match.
    set(kept "")
    foreach(src ${sources})
      get_filename_component(name ${src} NAME)
      if(name MATCHES "${QUELM_TEST_ONLY}")
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  if(NOT sources)
    return()
  endif()
  set(target test_${area})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE quelm_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE QUELM_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}"
                                             QUELM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # No test sends beyond this machine: the network layer refuses addresses outside 127.0.0.0/8.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT QUELM_NET_LOOPBACK_ONLY=1)
endfunction()
