# OpenGL tests: the real window and GPU backends on Mesa's software renderer, each test in its own Xvfb server
# (support/xvfb_run.sh), side by side, labelled "gl". Leaks inside the system GL and toolkit
# libraries are suppressed under AddressSanitizer.
if(NOT XVFB_RUN)
  message(STATUS "Xvfb not found: OpenGL tests are not built")
  return()
endif()
file(GLOB gl_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gl/*.cpp)
if(QUELM_TEST_ONLY)
  list(FILTER gl_test_sources INCLUDE REGEX "${QUELM_TEST_ONLY}")
endif()
if(NOT gl_test_sources)
  return()
endif()
add_executable(test_gl ${gl_test_sources})
target_link_libraries(test_gl PRIVATE quelm_test_support quelm_platform_real GTest::gtest GTest::gtest_main)
quelm_test_pch(test_gl)
quelm_test_optimize(test_gl)
quelm_path_header(test_gl QUELM_TEST_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}" QUELM_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
set(quelm_xvfb ${XVFB_RUN} -a -s "-screen 0 640x480x24")
# The environment goes through the emulator: discovered tests take a single ENVIRONMENT entry only.
set_target_properties(test_gl PROPERTIES CROSSCOMPILING_EMULATOR
  "env;LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gl/lsan.supp;${quelm_xvfb}")
quelm_test_unity(test_gl)
quelm_add_gtests(test_gl DISCOVERY_TIMEOUT 120 PREFIX "gl."
  PROPERTIES TIMEOUT 300 LABELS gl COST 100)

# renderprobe full screen on a 640 x 480 screen: what the window shows equals the driver's screen dump.
set(renderprobe_dir ${CMAKE_CURRENT_BINARY_DIR}/renderprobe)
add_test(NAME gl.renderprobe.FullScreenScreenshotMatchesItsDump
         COMMAND ${quelm_xvfb} sh -c "rm -rf ${renderprobe_dir} && mkdir -p ${renderprobe_dir} && cd ${renderprobe_dir} && $<TARGET_FILE:renderprobe> --driver display/OpenGL --mode 640x480 --dump --screenshot shot.tga && $<TARGET_FILE:tgadiff> -t 2 -f 0.005 dump001.tga shot.tga")
add_test(NAME gl.renderprobe.ListsTheOpenGlDeviceAndItsModes COMMAND ${quelm_xvfb} $<TARGET_FILE:renderprobe>)
set_tests_properties(gl.renderprobe.ListsTheOpenGlDeviceAndItsModes PROPERTIES
  PASS_REGULAR_EXPRESSION "display/OpenGL[^\n]*\n  640x480 0x500")
# renderprobe --choose through the GTK dialog answered by a script: cancel and close start nothing; a ticked
# option and OK start the opening driver and size with that option; the stored choice comes back unseen.
set(choose_dir ${CMAKE_CURRENT_BINARY_DIR}/renderprobe-choose)
add_test(NAME gl.renderprobe.ChooseStartsWhatTheDialogConfirms
         COMMAND ${quelm_xvfb} sh -c "rm -rf ${choose_dir} && mkdir -p ${choose_dir} && cd ${choose_dir} && ! $<TARGET_FILE:renderprobe> --choose --click 2 && ! $<TARGET_FILE:renderprobe> --choose --close && $<TARGET_FILE:renderprobe> --choose --click 300 --click 1 > confirmed.txt && $<TARGET_FILE:renderprobe> --choose --stored > stored.txt && grep '^drew' stored.txt && grep '^chose' confirmed.txt > a.txt && grep '^chose' stored.txt > b.txt && cmp a.txt b.txt && cat a.txt")
set_tests_properties(gl.renderprobe.ChooseStartsWhatTheDialogConfirms PROPERTIES
  PASS_REGULAR_EXPRESSION "\nchose display/OpenGL 640x480 options 0x1\n")
set_tests_properties(gl.renderprobe.FullScreenScreenshotMatchesItsDump gl.renderprobe.ListsTheOpenGlDeviceAndItsModes
  gl.renderprobe.ChooseStartsWhatTheDialogConfirms PROPERTIES LABELS gl TIMEOUT 120 ENVIRONMENT
  "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gl/lsan.supp")

# The installer's wizard runs as its own program on the test display.
add_dependencies(test_gl setup)
quelm_path_header(test_gl QUELM_SETUP_BINARY "$<TARGET_FILE:setup>")
target_link_libraries(test_gl PRIVATE quelm_setup PkgConfig::GTK3)

# The software drivers through the real SDL2 presenter, full screen on a screen of the mode's size: the window
# shows the probe scene within 2 per channel of the driver's golden image; at 640 x 480 the window shows what
# the same frame's dump holds.
set(soft_golden ${CMAKE_CURRENT_SOURCE_DIR}/base/render/golden)
set(soft_shot_dir ${CMAKE_CURRENT_BINARY_DIR}/softprobe)
set(quelm_xvfb_320 ${XVFB_RUN} -a -s "-screen 0 320x240x24")
foreach(soft_driver KRZ KRX)
  string(TOLOWER ${soft_driver} soft_lower)
  set(soft_dir ${soft_shot_dir}/${soft_lower})
  add_test(NAME gl.renderprobe.${soft_driver}FullScreenScreenshotMatchesItsProbeGolden
           COMMAND ${quelm_xvfb_320} sh -c "rm -rf ${soft_dir} && mkdir -p ${soft_dir} && cd ${soft_dir} && $<TARGET_FILE:renderprobe> --driver ${soft_driver} --mode 320x240 --screenshot shot.tga && $<TARGET_FILE:tgadiff> -t 2 ${soft_golden}/${soft_lower}_probe_320x240.tga shot.tga")
  add_test(NAME gl.renderprobe.${soft_driver}ScreenshotAt640x480MatchesItsDump
           COMMAND ${quelm_xvfb} sh -c "rm -rf ${soft_dir}640 && mkdir -p ${soft_dir}640 && cd ${soft_dir}640 && $<TARGET_FILE:renderprobe> --driver ${soft_driver} --mode 640x480 --dump --screenshot shot.tga && $<TARGET_FILE:tgadiff> -t 2 dump001.tga shot.tga")
  set_tests_properties(gl.renderprobe.${soft_driver}FullScreenScreenshotMatchesItsProbeGolden
    gl.renderprobe.${soft_driver}ScreenshotAt640x480MatchesItsDump PROPERTIES LABELS gl TIMEOUT 120
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gl/lsan.supp")
endforeach()
