# The game's tests link the game library (script classes, script library, host services).
target_link_libraries(test_game PRIVATE quelm_game)

# The game program. A headless run of 60 fixed-step frames ends with 0; an unknown option prints the usage and
# ends with 2; a run with scripted input whose Esc ends the world ends with 0.
add_test(NAME game.quelm.HeadlessSixtyFramesExitZero
         COMMAND $<TARGET_FILE:quelm> --headless --frames 60 --step 33)
quelm_refusal_check(game.quelm.UnknownOptionShowsTheUsage "$<TARGET_FILE:quelm> --bogus" 2 "usage: quelm")
set(quelm_input_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-esc.input)
file(WRITE ${quelm_input_file} "# Esc in the third frame ends the game\n3 key 1\n")
add_test(NAME game.quelm.HeadlessEscFromScriptedInputEndsTheGame
         COMMAND $<TARGET_FILE:quelm> --headless --step 33 --input ${quelm_input_file})
set_tests_properties(game.quelm.HeadlessSixtyFramesExitZero game.quelm.HeadlessEscFromScriptedInputEndsTheGame
                     PROPERTIES TIMEOUT 120)

# The real program on OpenGL (Mesa's software renderer under Xvfb): 60 fixed-step frames at 640 x 480 with the
# log window; the last frame against its golden image within the OpenGL driver's tolerance (a black frame fails).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  set(quelm_gl_dir ${CMAKE_CURRENT_BINARY_DIR}/quelm-gl)
  add_test(NAME gl.quelm.SixtyFramesWithTheLogWindowMatchTheGolden
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh -c "rm -rf ${quelm_gl_dir} && mkdir -p ${quelm_gl_dir} && $<TARGET_FILE:quelm> --window --driver display/OpenGL --mode 640x480 --frames 60 --step 33 --log --screenshot ${quelm_gl_dir}/shot.tga && $<TARGET_FILE:tgadiff> -t 2 -f 0.005 ${quelm_gl_dir}/shot.tga ${CMAKE_CURRENT_SOURCE_DIR}/game/golden/quelm_gl_640x480.tga")
  set_tests_properties(gl.quelm.SixtyFramesWithTheLogWindowMatchTheGolden PROPERTIES LABELS gl RESOURCE_LOCK gl
    TIMEOUT 180 ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gl/lsan.supp")
endif()
# The real program on the KRZ software driver, presented through SDL's renderer under the dummy video driver: 60
# fixed-step frames in a 640 x 480 window with the log window; the read-back of the last frame against its golden
# (a black frame fails).
set(quelm_krz_dir ${CMAKE_CURRENT_BINARY_DIR}/quelm-krz)
add_test(NAME game.quelm.SoftwareDriverFramesMatchTheGolden
         COMMAND sh -c "rm -rf ${quelm_krz_dir} && mkdir -p ${quelm_krz_dir} && $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 60 --log --screenshot ${quelm_krz_dir}/shot.tga && $<TARGET_FILE:tgadiff> -t 2 ${quelm_krz_dir}/shot.tga ${CMAKE_CURRENT_SOURCE_DIR}/game/golden/quelm_krz_640x480.tga")
set_tests_properties(game.quelm.SoftwareDriverFramesMatchTheGolden PROPERTIES TIMEOUT 180
                     ENVIRONMENT "SDL_VIDEODRIVER=dummy;ALSOFT_DRIVERS=null")
# The key queue over SDL's event queue (dummy video driver).
target_link_libraries(test_game PRIVATE quelm_platform_real)
# A headless timed run prints the frame figures, the phase means and the ratio to the empty frames, and ends with 0.
add_test(NAME game.quelm.TimedemoPrintsFrameFiguresPhasesAndTheRatio
         COMMAND $<TARGET_FILE:quelm> --headless --timedemo 5)
set_tests_properties(game.quelm.TimedemoPrintsFrameFiguresPhasesAndTheRatio PROPERTIES TIMEOUT 120
  PASS_REGULAR_EXPRESSION "timedemo: 5 frames, REC 640x480\ntimedemo: frame ms: mean [0-9.]+, median [0-9.]+, 95th percentile [0-9.]+\ntimedemo: phase ms \\(mean\\): render [0-9.]+, swap [0-9.]+, physics [0-9.]+, logic [0-9.]+\ntimedemo: empty frame ms: mean [0-9.]+ \\(5 frames\\)\ntimedemo: ratio to empty frames: [0-9.]+\n")
