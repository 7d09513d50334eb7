# Sound tool checks: a container with an ADPCM tone, played by soundplay on OpenAL Soft's null output (2D, 3D,
# queued with loops), and written as a WAV file by samplewav.
add_executable(make_sound_bit ${CMAKE_CURRENT_SOURCE_DIR}/platform/fixtures/make_sound_bit.cpp)
target_link_libraries(make_sound_bit PRIVATE quelm_tools)
set(sound_dir ${CMAKE_CURRENT_BINARY_DIR}/soundtools)
add_test(NAME soundtools.MakeFixtures COMMAND sh -c "mkdir -p ${sound_dir} && $<TARGET_FILE:make_sound_bit> ${sound_dir}")
set_tests_properties(soundtools.MakeFixtures PROPERTIES FIXTURES_SETUP sound_fixtures)
set(make_sound "cd ${sound_dir}")
set(soundplay $<TARGET_FILE:soundplay>)

quelm_output_check(soundplay.PlaysAnAdpcmTone2d3dAndQueued
  "${make_sound} && ${soundplay} -limit 5000 0x5A0001 sounds.bit && ${soundplay} -3d 3,0,4 -limit 5000 0x5A0001 sounds.bit && ${soundplay} -queue 2 -limit 5000 0x5A0001 sounds.bit"
  "played \\(2d\\)[^\n]*\n[^\n]*played \\(3d\\)[^\n]*\n[^\n]*played \\(queued\\)")
set_tests_properties(soundplay.PlaysAnAdpcmTone2d3dAndQueued PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")

quelm_refusal_check(soundplay.RefusesAMissingEntry "${make_sound} && ${soundplay} 0x5A0009 sounds.bit 2>&1" 1
  "soundplay: no entry 5a0009")
set_tests_properties(soundplay.RefusesAMissingEntry PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")

quelm_output_check(samplewav.WritesTheDecodedSamples
  "${make_sound} && $<TARGET_FILE:samplewav> 0x5A0001 tone.wav sounds.bit && $<TARGET_FILE:samplewav> 0x5A0002 noise.wav sounds.bit && od -A d -t u4 -j 40 -N 4 tone.wav && od -A d -t u4 -j 40 -N 4 noise.wav && head -c 4 tone.wav"
  "0000040 +11024\n[^\n]*\n0000040 +1102\n[^\n]*\nRIFF")
# cdplay plays the shortest demo track through OpenAL's null output and must see it end.
quelm_output_check(cdplay.PlaysATrackToItsEndHeadless "$<TARGET_FILE:cdplay> ${CMAKE_BINARY_DIR}/music 5"
  "playing 5:00:00:[0-9][0-9]\n.*stopped 5:")
set_tests_properties(cdplay.PlaysATrackToItsEndHeadless PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 60)
set_tests_properties(soundplay.PlaysAnAdpcmTone2d3dAndQueued PROPERTIES FIXTURES_REQUIRED sound_fixtures)
set_tests_properties(soundplay.RefusesAMissingEntry PROPERTIES FIXTURES_REQUIRED sound_fixtures)
set_tests_properties(samplewav.WritesTheDecodedSamples PROPERTIES FIXTURES_REQUIRED sound_fixtures)
# The real backends (SDL2 input, OpenAL Soft, Ogg Vorbis) are tested here beside the headless ones.
target_link_libraries(test_platform PRIVATE quelm_platform_real quelm_tools_music)
# The GTK dialog tests need a display: they run again in an Xvfb server of their own, one display test at a
# time. Leaks inside GTK, GLib, Pango and fontconfig are suppressed under AddressSanitizer.
if(XVFB_RUN)
  add_test(NAME display.DialogGtkAgreesWithTheScriptedDialog
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" $<TARGET_FILE:test_platform> --gtest_filter=DialogGtk.*)
  set_tests_properties(display.DialogGtkAgreesWithTheScriptedDialog PROPERTIES
    LABELS gl TIMEOUT 300 FAIL_REGULAR_EXPRESSION "SKIPPED|no tests"
    ENVIRONMENT "QUELM_DISPLAY_TESTS=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/platform/lsan_gtk.supp")
endif()
# netprobe hosts, lists and joins on 127.0.0.1, each run bounded by --seconds.
add_test(NAME netprobe.HostsListsAndCarriesAJoinersMessage
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform/fixtures/netprobe_check.sh $<TARGET_FILE:netprobe>)
set_tests_properties(netprobe.HostsListsAndCarriesAJoinersMessage PROPERTIES ENVIRONMENT "QUELM_NET_LOOPBACK_ONLY=1"
                     TIMEOUT 60 PASS_REGULAR_EXPRESSION "netprobe ok")
# A fatal error on a display: the GTK message box shows it (captured from the X screen, from outside the program),
# closing it ends the program with 250, and stderr holds the message once.
find_package(X11)
if(XVFB_RUN AND X11_FOUND)
  add_executable(x_screen_grab ${CMAKE_CURRENT_SOURCE_DIR}/platform/fixtures/x_screen_grab.cpp)
  target_link_libraries(x_screen_grab PRIVATE quelm_tools ${X11_LIBRARIES})
  target_include_directories(x_screen_grab PRIVATE ${X11_INCLUDE_DIR})
  set(fatal_box_dir ${CMAKE_CURRENT_BINARY_DIR}/fatal_box)
  add_test(NAME display.AFatalErrorShowsAMessageBoxOnTheScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24 -br" sh -c "rm -rf ${fatal_box_dir} && mkdir -p ${fatal_box_dir} && \
cd ${fatal_box_dir} && { $<TARGET_FILE:quelm> --home home --driver KRX --window=640x4000 --step 33 --frames 5 2> stderr.txt & } && \
pid=$! && { $<TARGET_FILE:x_screen_grab> box.tga --title CRASH --drawn 1 --close 1 --timeout 90 || kill $pid; }; \
wait $pid; echo exit=$?; echo crash-lines=$(grep -c CRASH stderr.txt); \
$<TARGET_FILE:tgadiff> -b 0.02 box.tga && echo the box is drawn")
  # A grab that finds no box ends the program it would wait for: the test then fails at once on its exit.
  set_tests_properties(display.AFatalErrorShowsAMessageBoxOnTheScreen PROPERTIES
    LABELS gl TIMEOUT 180
    PASS_REGULAR_EXPRESSION "window CRASH [0-9]+x[0-9]+ at [0-9]+,[0-9]+\nexit=250\ncrash-lines=1\n[0-9]+ of 307200 pixels not black\nthe box is drawn"
    FAIL_REGULAR_EXPRESSION "crash-lines=[02-9]|exit=[^2]"
    ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${fatal_box_dir}/config;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/platform/lsan_gtk.supp")
endif()
# The game's window carries the game's icon (quelm.svg beside the program), as the X screen's clients see it.
if(XVFB_RUN AND X11_FOUND)
  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/window_icon)
  add_test(NAME display.TheGameWindowCarriesTheGameIcon
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh -c "rm -rf ${icon_dir} && mkdir -p ${icon_dir} && \
cd ${icon_dir} && { $<TARGET_FILE:quelm> --home home --driver KRZ --mode 640x480 --step 33 > out.txt 2>&1 & } && \
pid=$! && $<TARGET_FILE:x_screen_grab> shot.tga --title Quelm --icon 1 --settle 0 --timeout 60; kill $pid; wait $pid")
  set_tests_properties(display.TheGameWindowCarriesTheGameIcon PROPERTIES
    LABELS gl TIMEOUT 120 PASS_REGULAR_EXPRESSION "window Quelm 640x480 at 0,0\nicon 64x64\n"
    ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${icon_dir}/config;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/platform/lsan_gtk.supp")
endif()
