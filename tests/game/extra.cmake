# The game's tests link the game library (script classes, script library, host services).
target_link_libraries(test_game PRIVATE quelm_game)
# The quick menu's content check reads the built HUD container.
add_dependencies(test_game content_hud)
# The boss tests fire shots and strike sparks through the motion pass: the effects container.
add_dependencies(test_game content_effects)
# The check of the ids the code computes reads every built container.
add_dependencies(test_game content_models content_levels content_game content_menu content_demo content_cutscenes)

# The game program. A headless run of 60 fixed-step frames ends with 0; an unknown option prints the usage and
# ends with 2; a run with scripted input whose window close ends the game ends with 0.
# Each run has a home of its own: a run without one writes its settings into the program's folder, the shipped
# options.txt the other runs read.
function(quelm_own_home name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/homes/${name}/config")
endfunction()
set(quelm_homes ${CMAKE_CURRENT_BINARY_DIR}/homes)
file(MAKE_DIRECTORY ${quelm_homes}/sixty ${quelm_homes}/close ${quelm_homes}/timedemo)
add_test(NAME game.quelm.HeadlessSixtyFramesExitZero
         COMMAND $<TARGET_FILE:quelm> --headless --frames 60 --step 33 --home ${quelm_homes}/sixty)
quelm_own_home(game.quelm.HeadlessSixtyFramesExitZero)
# The demo level with its enemies, hostages and creatures running for 600 fixed-step frames ends with 0.
file(MAKE_DIRECTORY ${quelm_homes}/demo600)
add_test(NAME game.quelm.HeadlessDemoLevelSixHundredFramesExitZero
         COMMAND $<TARGET_FILE:quelm> --headless --frames 600 --step 33 --level 16 --home ${quelm_homes}/demo600)
quelm_own_home(game.quelm.HeadlessDemoLevelSixHundredFramesExitZero)
set_tests_properties(game.quelm.HeadlessDemoLevelSixHundredFramesExitZero PROPERTIES TIMEOUT 300)
# The demo's arena in a fight for 600 fixed-step frames: the player at the arena's opening walks off it onto the
# landing plate, which wakes the arena's enemies, a drone made at once in the arena; the enemies' and the drone's real
# shots are made and hurt (the run's shot line), and the run ends with 0.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-arena-fight.input "# off the opening into the arena\n30 down 200\n75 up 200\n")
add_test(NAME game.quelm.HeadlessArenaFightTheEnemiesAndTheDroneFireAndHit
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/arena_firing_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-arena-fight
                 $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt
                 $<TARGET_FILE:quelm> --headless --frames 600 --step 33
                 --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-arena-fight.input)
set_tests_properties(game.quelm.HeadlessArenaFightTheEnemiesAndTheDroneFireAndHit PROPERTIES TIMEOUT 300
                     ENVIRONMENT "ALSOFT_DRIVERS=null")
# The arena's enemies wake when the player comes down into the arena: standing 15 s at the opening over it draws
# no shot; walking off it onto the arena's floor does.
add_test(NAME game.quelm.TheArenasEnemiesHoldFireUntilThePlayerComesDownIntoTheArena
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/arena_waking_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-arena-waking
                 $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt
                 $<TARGET_FILE:quelm> --headless --step 33)
set_tests_properties(game.quelm.TheArenasEnemiesHoldFireUntilThePlayerComesDownIntoTheArena PROPERTIES TIMEOUT 180
                     ENVIRONMENT "ALSOFT_DRIVERS=null")
# The boss level (level 17): 600 frames with the three bosses awake around the player end with 0.
file(MAKE_DIRECTORY ${quelm_homes}/bosses)
add_test(NAME game.quelm.HeadlessBossLevelRunsSixHundredFrames
         COMMAND $<TARGET_FILE:quelm> --headless --level 17 --frames 600 --step 33 --home ${quelm_homes}/bosses)
quelm_own_home(game.quelm.HeadlessBossLevelRunsSixHundredFrames)
quelm_refusal_check(game.quelm.UnknownOptionShowsTheUsage "$<TARGET_FILE:quelm> --bogus" 2 "usage: quelm")
set(quelm_input_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-close.input)
file(WRITE ${quelm_input_file} "# Closing the window in the third frame ends the game\n3 quit\n")
add_test(NAME game.quelm.HeadlessCloseFromScriptedInputEndsTheGame
         COMMAND $<TARGET_FILE:quelm> --headless --step 33 --input ${quelm_input_file} --home ${quelm_homes}/close)
quelm_own_home(game.quelm.HeadlessCloseFromScriptedInputEndsTheGame)
# The scripted keyboard of a headless run: F12 (the host's quit key) held from frame 5 ends the game; without the
# keyboard line the run would go on until its time-out.
set(quelm_keys_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-keys.input)
file(WRITE ${quelm_keys_file} "2 mouse 30 -4\n3 button 0 down\n4 button 0 up\n5 down 88\n")
add_test(NAME game.quelm.HeadlessScriptedKeyboardReachesTheInput
         COMMAND $<TARGET_FILE:quelm> --headless --step 33 --home ${CMAKE_CURRENT_BINARY_DIR}/quelm-keys-home
                 --input ${quelm_keys_file})
set_tests_properties(game.quelm.HeadlessSixtyFramesExitZero game.quelm.HeadlessCloseFromScriptedInputEndsTheGame
                     game.quelm.HeadlessScriptedKeyboardReachesTheInput PROPERTIES TIMEOUT 120)

# Walking and jumping on the demo content from the player start, 300 frames at 33 ms: forward (up arrow) from
# frame 10, running (right shift) from frame 120, a jump (mouse button 2) at frame 60; the player ends more than
# 5 units from its start and the run with 0.
set(quelm_walk_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-walk.input)
file(WRITE ${quelm_walk_file} "10 down 200\n60 button 1 down\n63 button 1 up\n120 down 54\n")
add_test(NAME game.quelm.HeadlessPlayerWalksAndJumpsFromThePlayerStart
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/player_walk_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-walk
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 300 --log --level 16 --input ${quelm_walk_file})
set_tests_properties(game.quelm.HeadlessPlayerWalksAndJumpsFromThePlayerStart PROPERTIES TIMEOUT 120)
# The same with a game controller (--gamepad, the scripted pad of a headless run): the left stick pushed forward
# from frame 10, the view turned a little by the right stick, a jump on the left trigger at frame 60, running on B
# from frame 120; the player ends more than 5 units from its start and the run with 0.
set(quelm_pad_walk_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-pad-walk.input)
file(WRITE ${quelm_pad_walk_file} "10 pad lefty -1\n30 pad rightx 0.6\n40 pad rightx 0\n60 pad lefttrigger 1\n"
     "63 pad lefttrigger 0\n120 pad button 1 down\n")
add_test(NAME game.quelm.HeadlessPlayerWalksAndJumpsWithTheGamepad
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/player_walk_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-pad-walk
                 $<TARGET_FILE:quelm> --headless --gamepad --step 33 --frames 300 --log --level 16
                 --input ${quelm_pad_walk_file})
set_tests_properties(game.quelm.HeadlessPlayerWalksAndJumpsWithTheGamepad PROPERTIES TIMEOUT 120)

# Through the pickup room and firing: the player walks north from the start to the doorway's line, turns west
# (mouse), walks through the doorway over the energy cells, the blaster and the launcher, stops and fires the
# blaster (taken in hand) at the far wall. The run ends with 0; the last line shows the blaster owned and the cells
# raised from nothing but below the 100 taken (the blaster spent some).
set(quelm_pickups_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-pickups.input)
file(WRITE ${quelm_pickups_file} "10 down 200\n245 up 200\n250 mouse -40 0\n251 mouse -40 0\n252 mouse -40 0\n"
     "253 mouse -40 0\n254 mouse -40 0\n255 mouse -40 0\n256 mouse -40 0\n257 mouse -23 0\n265 down 200\n"
     "660 up 200\n690 button 0 down\n740 button 0 up\n")
add_test(NAME game.quelm.HeadlessWalkThroughThePickupRoomTakesTheBlasterAndFiresIt
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/exit_line_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-pickups
                 "cells ([1-9]|[1-9][0-9]) .*weapons ([0-9]+,)*3(,[0-9]+)*$"
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 800 --log --level 16 --input ${quelm_pickups_file})
set_tests_properties(game.quelm.HeadlessWalkThroughThePickupRoomTakesTheBlasterAndFiresIt PROPERTIES TIMEOUT 180)
# The launcher in the pickup room: on the same way in, the player walks on west over the launcher up to the room's
# west wall (which stops him wherever the hall's walkers held him up on the way), steps south and walks backwards
# east over both grenades, takes the launcher (key 8), steps its choice on to the grenades (key 9) and fires one. The
# run ends with 0; the last line shows the launcher owned and one grenade of the two left.
set(quelm_pickup_launcher_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-pickup-launcher.input)
file(WRITE ${quelm_pickup_launcher_file} "10 down 200\n245 up 200\n250 mouse -40 0\n251 mouse -40 0\n252 mouse -40 0\n"
     "253 mouse -40 0\n254 mouse -40 0\n255 mouse -40 0\n256 mouse -40 0\n257 mouse -23 0\n265 down 200\n"
     "720 up 200\n725 down 203\n755 up 203\n760 down 208\n800 up 208\n805 down 9\n807 up 9\n820 down 10\n"
     "822 up 10\n850 button 0 down\n880 button 0 up\n")
add_test(NAME game.quelm.HeadlessPickupRoomLauncherTakesBothGrenadesAndFiresOne
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/exit_line_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-pickup-launcher
                 "rounds 0,0,0,0,0,1,0,0 weapons ([0-9]+,)*7$"
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 950 --log --level 16 --input ${quelm_pickup_launcher_file})
set_tests_properties(game.quelm.HeadlessPickupRoomLauncherTakesBothGrenadesAndFiresOne PROPERTIES TIMEOUT 180
                     ENVIRONMENT "ALSOFT_DRIVERS=null")

# The drone called by radio and following: the player steps back from the start onto the call plate (the mother ship
# beams a drone down at the beam point beside the start), orders it to follow (F2) once it has come, and walks north
# for six seconds. The run ends with 0; the drone's last line stands near the player's, 40 units from the start.
set(quelm_drone_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-drone.input)
file(WRITE ${quelm_drone_file} "60 down 208\n75 up 208\n200 down 60\n202 up 60\n210 down 200\n400 up 200\n")
add_test(NAME game.quelm.HeadlessDroneCalledByRadioFollowsThePlayer
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/drone_follow_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-drone 20 8
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 520 --log --level 16 --input ${quelm_drone_file})
set_tests_properties(game.quelm.HeadlessDroneCalledByRadioFollowsThePlayer PROPERTIES TIMEOUT 180)
# F7 before the demo's call plate: no drone; the plate after that refusal brings one within two seconds.
add_test(NAME game.quelm.F7BeforeThePlateIsRefusedAndThePlateBringsADroneWithinTwoSeconds
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/drone_call_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-drone-call
                 $<TARGET_FILE:quelm>)
set_tests_properties(game.quelm.F7BeforeThePlateIsRefusedAndThePlateBringsADroneWithinTwoSeconds PROPERTIES TIMEOUT 120
                     PASS_REGULAR_EXPRESSION "refused before the plate, a drone after it")

# Settings last into the next run: a first run walks the menu by keys and mouse to the movement keys, binds VOR to
# W and quits from the menu (writing options.txt); a second on the demo level with W held walks the player.
set(quelm_rebind_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-rebind.input)
file(WRITE ${quelm_rebind_file} "60 down 208\n62 up 208\n66 down 208\n68 up 208\n72 down 28\n74 up 28\n"
     "130 down 208\n132 up 208\n136 down 208\n138 up 208\n142 down 208\n144 up 208\n150 down 28\n152 up 28\n"
     "210 down 28\n212 up 28\n270 mouse 0 30\n272 mouse 0 30\n274 mouse 0 30\n280 down 28\n282 up 28\n300 down 17\n302 up 17\n"
     "330 down 1\n332 up 1\n380 down 1\n382 up 1\n440 down 1\n442 up 1\n500 down 1\n502 up 1\n560 down 28\n562 up 28\n")
set(quelm_walk_w_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-walk-w.input)
file(WRITE ${quelm_walk_w_file} "10 down 17\n")
add_test(NAME game.quelm.AKeyReboundInTheMenuWalksThePlayerInTheNextRun
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/options_persist_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-rebind
                 ${quelm_rebind_file} ${quelm_walk_w_file} $<TARGET_FILE:quelm>)
set_tests_properties(game.quelm.AKeyReboundInTheMenuWalksThePlayerInTheNextRun PROPERTIES TIMEOUT 300)

# A run of the real program that ends in a screenshot, checked by tgadiff with CHECK (a golden with its
# tolerance, the lit share, the size). LAUNCHER runs the program (an Xvfb server of its own for OpenGL); ENV are
# its variables.
function(quelm_shot_check name)
  cmake_parse_arguments(arg "" "ARGS;CHECK" "LAUNCHER;ENV;PROPERTIES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shots/${name})
  add_test(NAME ${name}
           COMMAND ${arg_LAUNCHER} sh -c "rm -rf ${dir} && mkdir -p ${dir} && cd ${dir} && $<TARGET_FILE:quelm> ${arg_ARGS} --home ${dir} --screenshot shot.tga && $<TARGET_FILE:tgadiff> ${arg_CHECK}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${dir}/config;${arg_ENV}" ${arg_PROPERTIES})
endfunction()
set(quelm_golden ${CMAKE_CURRENT_SOURCE_DIR}/game/golden)
set(quelm_gl_env "LIBGL_ALWAYS_SOFTWARE=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/gl/lsan.supp")
# Firing on the range by scripted keys: the player steps back, north over the blaster, south, east, north over the
# scatterer, back and south until the glass wall is ahead near its middle; the blaster (taken in hand) breaks the
# glass, key 3 takes the scatterer, whose beams, casings and marks fly through the gap when the frame is taken.
set(quelm_range_firing_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-range-firing.input)
file(WRITE ${quelm_range_firing_file} "30 down 208\n40 up 208\n45 down 203\n71 up 203\n75 down 205\n94 up 205\n"
     "98 down 200\n115 up 200\n120 down 203\n146 up 203\n150 down 208\n164 up 208\n168 down 205\n240 up 205\n"
     "250 button 0 down\n265 button 0 up\n270 down 4\n272 up 4\n310 button 0 down\n")
set(quelm_range_firing_args "--step 33 --frames 325 --level 18 --input ${quelm_range_firing_file}")
# The launcher on the range by scripted keys and mouse: the player steps south over the mine round, west over the
# grenade, guided rocket and rocket rounds, north, east and north onto the launcher, south again, turns round (15
# mouse steps) toward the launcher's row of crates behind the start, walks up to it, looks down a step, takes the
# rocket (key 9) and fires: the frame is taken as the rocket's blast, its smoke and the first crate's debris show.
set(quelm_range_launcher_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-range-launcher.input)
file(WRITE ${quelm_range_launcher_file} "5 up 57\n34 down 205\n60 up 205\n64 down 208\n90 up 208\n94 down 203\n"
     "128 up 203\n132 down 200\n192 up 200\n196 down 203\n205 up 203\n209 down 205\n225 up 205\n"
     "234 mouse 600 0\n235 mouse 600 0\n236 mouse 600 0\n237 mouse 600 0\n238 mouse 600 0\n239 mouse 600 0\n"
     "240 mouse 600 0\n241 mouse 600 0\n242 mouse 600 0\n243 mouse 600 0\n244 mouse 600 0\n245 mouse 600 0\n"
     "246 mouse 600 0\n247 mouse 600 0\n248 mouse 600 0\n254 down 200\n318 up 200\n320 mouse 0 600\n"
     "324 down 10\n326 up 10\n332 button 0 down\n337 button 0 up\n")
set(quelm_range_launcher_args "--step 33 --frames 356 --level 18 --input ${quelm_range_launcher_file}")

# The real program on OpenGL (Mesa's software renderer under Xvfb). 60 fixed-step frames at 640 x 480 with the log
# window, and 90 frames of the demo level: the last frame against its golden within the OpenGL driver's tolerance,
# the demo's lit in more than half its pixels. Full screen on a 1920 x 1080 screen: a lit frame of the screen's size.
if(XVFB_RUN)
  set(quelm_gl_props LABELS gl)
  quelm_shot_check(gl.quelm.SixtyFramesWithTheLogWindowMatchTheGolden
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--window --driver display/OpenGL --mode 640x480 --frames 60 --step 33 --log --flythrough"
    CHECK "-t 2 -f 0.005 shot.tga ${quelm_golden}/quelm_gl_640x480.tga" ENV ${quelm_gl_env} PROPERTIES ${quelm_gl_props})
  quelm_shot_check(gl.quelm.DemoFramesMatchTheGoldenAndAreLit
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 --step 33 --frames 90 --flythrough"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_gl_demo_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
  quelm_shot_check(gl.quelm.FullScreenFillsTheScreen
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 1920x1080x24"
    ARGS "--driver display/OpenGL --mode 1920x1080 --step 33 --frames 60 --level 16"
    CHECK "-s 1920x1080 -b 0.5 shot.tga" ENV ${quelm_gl_env} PROPERTIES ${quelm_gl_props})
  # The firing range (level 18) once its crates have started going off: blasts, debris and scorch marks, the water
  # risen over the floor and the crate the vent lifts.
  # The player's first view of the demo hall on OpenGL, as on KRZ below: the steam vents' puffs and the welder's
  # sparks in front.
  quelm_shot_check(gl.quelm.PlayerStartFramesMatchTheGolden
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 --step 33 --frames 90 --level 16"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_gl_player_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
  quelm_shot_check(gl.quelm.RangeLevelBlastsMatchTheGolden
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 --step 33 --frames 90 --level 18"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_gl_range_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
  quelm_shot_check(gl.quelm.RangeFiringBreaksTheGlassAndShowsTheScatterersBeams
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 ${quelm_range_firing_args}"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_shot_gl_range_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
  quelm_shot_check(gl.quelm.RangeLauncherRocketBlowsUpTheCratesWithSmokeAndDebris
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 ${quelm_range_launcher_args}"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_launcher_gl_range_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
endif()
# The real program on the KRZ software driver, presented through SDL's renderer under the dummy video driver: 60
# fixed-step frames in a 640 x 480 window with the log window, and 90 frames of the demo level; the read-back of
# the last frame against its golden (the demo's lit in more than half its pixels).
quelm_shot_check(game.quelm.SoftwareDriverFramesMatchTheGolden
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 60 --log --flythrough"
  CHECK "-t 2 shot.tga ${quelm_golden}/quelm_krz_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
quelm_shot_check(game.quelm.SoftwareDriverDemoFramesMatchTheGoldenAndAreLit
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 90 --flythrough"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_krz_demo_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# The play command's view: the player at the player start in first person, 90 frames, against its golden (the
# welder's sparks rising ahead).
quelm_shot_check(game.quelm.PlayerStartFramesMatchTheGolden
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 90 --level 16"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_krz_player_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# The camera key (C, with the developer keys on) in the play command's view: the screen splits into the first-person
# view and the view from behind the player, 90 frames on KRZ against its golden. The view from behind shows the demo
# hall's walls (its far plane is the first-person one's), and each half shows the corridor through door1. A first
# short run writes the home's options file, whose developer-keys switch is then turned on.
set(quelm_camera_key_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-camera-key.input)
file(WRITE ${quelm_camera_key_file} "20 down 200\n22 up 200\n40 down 46\n42 up 46\n")
function(quelm_camera_key_check name driver golden tolerance)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shots/${name})
  set(run "$<TARGET_FILE:quelm> --driver ${driver} --window=640x480 --step 33 --level 16 --home ${dir}/home")
  add_test(NAME ${name}
           COMMAND ${ARGN} sh -c "rm -rf ${dir} && mkdir -p ${dir} && cd ${dir} && ${run} --frames 1 \
&& sed -i 's/^cheat_keys .*/cheat_keys 1/' home/options.txt && ${run} --frames 90 --input ${quelm_camera_key_file} \
--screenshot shot.tga && $<TARGET_FILE:tgadiff> ${tolerance} shot.tga ${quelm_golden}/${golden}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${dir}/config;SDL_VIDEODRIVER=dummy")
endfunction()
quelm_camera_key_check(game.quelm.TheCameraKeySplitsTheViewWithTheViewFromBehind KRZ quelm_krz_camera_key_640x480.tga
                       "-t 2 -b 0.5")
if(XVFB_RUN)
  quelm_camera_key_check(gl.quelm.TheCameraKeySplitsTheViewWithTheViewFromBehind display/OpenGL
                         quelm_gl_camera_key_640x480.tga "-t 2 -f 0.005 -b 0.5" ${XVFB_RUN} -a -s "-screen 0 640x480x24")
  set_tests_properties(gl.quelm.TheCameraKeySplitsTheViewWithTheViewFromBehind PROPERTIES ${quelm_gl_props}
    ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/shots/gl.quelm.TheCameraKeySplitsTheViewWithTheViewFromBehind/config;${quelm_gl_env}")
endif()
# The firing range (level 18) on KRZ, as on OpenGL above.
quelm_shot_check(game.quelm.RangeLevelBlastsMatchTheGolden
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 90 --level 18"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_krz_range_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# Firing on the range by scripted keys, as on OpenGL above.
quelm_shot_check(game.quelm.RangeFiringBreaksTheGlassAndShowsTheScatterersBeams
  ARGS "--driver KRZ --window=640x480 ${quelm_range_firing_args}"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_shot_krz_range_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# The launcher's rocket on the range, as on OpenGL above.
quelm_shot_check(game.quelm.RangeLauncherRocketBlowsUpTheCratesWithSmokeAndDebris
  ARGS "--driver KRZ --window=640x480 ${quelm_range_launcher_args}"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_launcher_krz_range_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# The demo arena on KRZ as seen from the edge of its opening in the hall's west wall: a copy of the demo level with
# the player start moved there (under a level id of its own, compiled into the run's home), 60 frames, against its
# golden: the arena's floor, pillars and pool with the enemy kinds standing, falling and hovering in it.
set(quelm_arena_dir ${CMAKE_CURRENT_BINARY_DIR}/shots/arena)
add_test(NAME game.quelm.DemoArenaFramesMatchTheGolden
         COMMAND sh -c "rm -rf ${quelm_arena_dir} && mkdir -p ${quelm_arena_dir}/home && cd ${quelm_arena_dir} \
&& sed -e 's/^level 0x00000010/level 0x00007460/' -e '/^entity start /,/angle/s/origin .*/origin 128 6272 512/' \
-e '/^entity start /,/angle/s/angle .*/angle 180/' ${CMAKE_SOURCE_DIR}/content/levels/sample.txt > arena.txt \
&& $<TARGET_FILE:lvlc> arena.txt 'home/!arena.bit' >/dev/null \
&& $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --level 0x7460 --home ${quelm_arena_dir}/home --step 33 \
--frames 60 --screenshot shot.tga && $<TARGET_FILE:tgadiff> -t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_krz_arena_640x480.tga")
set_tests_properties(game.quelm.DemoArenaFramesMatchTheGolden PROPERTIES TIMEOUT 300
  ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=dummy;XDG_CONFIG_HOME=${quelm_arena_dir}/config")
# The quick menu in play: level 16 with M held from frame 30 and the cursor moved over the weapon panel's third
# field (the file's lines go into the window system's event queue): the status display, the weapon panel, the
# message frame and the cursor, on KRZ under SDL's dummy video driver and on OpenGL under Xvfb, against their
# goldens. With the menu closed the player-start goldens above and below show the status digits and bars alone.
set(quelm_quickmenu_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-quickmenu.input)
file(WRITE ${quelm_quickmenu_file} "# the window gains the focus\n1 mouse 1 0\n# M held\n30 down 50\n40 mouse -10 -16\n")
quelm_shot_check(game.quelm.QuickMenuHeldOpenMatchesTheGolden
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 90 --level 16 --input ${quelm_quickmenu_file}"
  CHECK "-t 2 -b 0.5 shot.tga ${quelm_golden}/quelm_hud_krz_open_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
if(XVFB_RUN)
  quelm_shot_check(gl.quelm.QuickMenuHeldOpenMatchesTheGolden
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 --step 33 --frames 90 --level 16 --input ${quelm_quickmenu_file}"
    CHECK "-t 2 -f 0.005 -b 0.5 shot.tga ${quelm_golden}/quelm_hud_gl_open_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
endif()
# The key queue over SDL's event queue (dummy video driver).
target_link_libraries(test_game PRIVATE quelm_platform_real)
# A headless timed run prints the frame figures, the phase means and the ratio to the empty frames, and ends with 0.
add_test(NAME game.quelm.TimedemoPrintsFrameFiguresPhasesAndTheRatio
         COMMAND $<TARGET_FILE:quelm> --headless --timedemo 5 --home ${quelm_homes}/timedemo)
quelm_own_home(game.quelm.TimedemoPrintsFrameFiguresPhasesAndTheRatio)
set_tests_properties(game.quelm.TimedemoPrintsFrameFiguresPhasesAndTheRatio PROPERTIES TIMEOUT 120
  PASS_REGULAR_EXPRESSION "timedemo: 5 frames, REC 640x480\ntimedemo: frame ms: mean [0-9.]+, median [0-9.]+, 95th percentile [0-9.]+\ntimedemo: phase ms \\(mean\\): render [0-9.]+, swap [0-9.]+, physics [0-9.]+, logic [0-9.]+\ntimedemo: empty frame ms: mean [0-9.]+ \\(5 frames\\)\ntimedemo: ratio to empty frames: [0-9.]+\n")
# The program as shipped (the content's options.txt beside it: no intro) with --level 16, which skips the menu,
# takes the world through its states into the game within 120 fixed-step frames; the frame shows the level, lit in more than half its pixels.
quelm_shot_check(game.quelm.TheWorldReachesTheDemoLevelThroughItsStates
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 120 --level 16"
  CHECK "-b 0.5 shot.tga" ENV "SDL_VIDEODRIVER=dummy")
# The same run with the engine's log: the level object loads level 16 and names each missing class once.
add_test(NAME game.quelm.TheWorldsLevelRunNamesEachMissingClassOnce
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/scenario/level_load_log_check.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/shots/missing_classes 16
                 $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 120 --level 16)
set_tests_properties(game.quelm.TheWorldsLevelRunNamesEachMissingClassOnce PROPERTIES TIMEOUT 300
                     ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=dummy")
# What a player sees, captured from outside: the game windowed and full screen on OpenGL and on KRZ under Xvfb,
# its window mapped and the X screen (ImageMagick's import, not the program's read-back) not uniform. The script
# ends the game once the screen shows it.
find_program(QUELM_IMPORT import)
find_program(QUELM_XWININFO xwininfo)
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver OpenGL KRZ)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    add_test(NAME gl.quelm.${driver}WindowShowsOnTheXScreen
             COMMAND ${XVFB_RUN} -a -s "-screen 0 800x600x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_check.sh
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33 --frames 100000)
    add_test(NAME gl.quelm.${driver}FullScreenShowsOnTheXScreen
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_check.sh
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --mode 640x480 --step 33 --frames 100000)
    set_tests_properties(gl.quelm.${driver}WindowShowsOnTheXScreen gl.quelm.${driver}FullScreenShowsOnTheXScreen
                         PROPERTIES TIMEOUT 120 LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
  endforeach()
endif()
# The demo on the 8-bit KRX driver draws through the containers' colour lookup (without one its palette is all
# black): 90 frames against the golden, checked by eye against KRZ's, lit in more than half its pixels.
quelm_shot_check(game.quelm.KrxDemoFramesAreDrawnThroughTheColourLookup
  ARGS "--driver KRX --window=640x480 --step 33 --frames 90 --flythrough"
  CHECK "-t 0 -b 0.5 shot.tga ${quelm_golden}/quelm_krx_demo_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
# KRX in play: the demo level with its player, whose screen overlay (a blended quad before the camera, at rest
# alpha 0) the 8-bit driver cannot blend and leaves out, so the hall shows, not a flat fill. Against a golden
# checked by eye against KRZ's frame of the same run; a flat frame fails it. A strip across the hall's far wall
# and floor is kept (rows 200 to 259).
set(quelm_krx_play_dir ${CMAKE_CURRENT_BINARY_DIR}/shots/game.quelm.KrxInPlayShowsTheLevelBehindThePlayersScreenOverlay)
add_test(NAME game.quelm.KrxInPlayShowsTheLevelBehindThePlayersScreenOverlay
         COMMAND sh -c "rm -rf ${quelm_krx_play_dir} && mkdir -p ${quelm_krx_play_dir} && cd ${quelm_krx_play_dir} \
&& $<TARGET_FILE:quelm> --driver KRX --window=640x480 --step 33 --frames 120 --level 16 --home ${quelm_krx_play_dir} \
--screenshot shot.tga && $<TARGET_FILE:tgacut> shot.tga 0,200,640,60 strip.tga \
&& $<TARGET_FILE:tgadiff> -t 0 -b 0.5 strip.tga ${quelm_golden}/quelm_krx_play_strip_640x60.tga")
set_tests_properties(game.quelm.KrxInPlayShowsTheLevelBehindThePlayersScreenOverlay PROPERTIES TIMEOUT 300
  ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${quelm_krx_play_dir}/config;SDL_VIDEODRIVER=dummy")
# quelm's refusals and exits: a driver or mode that does not exist names what exists (exit 2); a missing data
# folder is named (exit 1); a level that is not in the data is an error (exit 1), a hexadecimal id is one;
# --help prints the usage (exit 0); a screenshot that cannot be written fails the run (exit 1). Each run has its
# own home and configuration folder.
set(quelm_refusal_dir ${CMAKE_CURRENT_BINARY_DIR}/refusals)
set(quelm_refusal "mkdir -p ${quelm_refusal_dir} && cd ${quelm_refusal_dir} && XDG_CONFIG_HOME=${quelm_refusal_dir}/config \
SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null $<TARGET_FILE:quelm> --home ${quelm_refusal_dir}/home")
quelm_refusal_check(game.quelm.AnUnknownDriverNamesTheDrivers "${quelm_refusal} --driver OpenGL --mode 640x480 2>&1"
  2 "^quelm: no driver OpenGL. the drivers are ([^\n]*, )?KRX, KRZ\n")
quelm_refusal_check(game.quelm.AModeTheDriverLacksNamesItsModes "${quelm_refusal} --driver KRZ --mode 333x333 2>&1"
  2 "^quelm: KRZ has no mode 333x333. its modes are [0-9]+x[0-9]+")
quelm_refusal_check(game.quelm.AMissingDataFolderIsNamed "${quelm_refusal} --data ${quelm_refusal_dir}/nowhere --headless 2>&1"
  1 "^quelm: no data folder [^\n]*/nowhere\n")
quelm_refusal_check(game.quelm.ALevelThatIsNotThereIsAnError "${quelm_refusal} --headless --frames 5 --level 0x7777 2>&1"
  1 "^quelm: no level 0x7777 in the data\n")
quelm_refusal_check(game.quelm.WaitingForPlayersWithoutHostingIsRefused "${quelm_refusal} --headless --net-players 3 2>&1"
  2 "^quelm: --net-players needs --net-host\n")
quelm_refusal_check(game.quelm.HelpPrintsTheUsage "${quelm_refusal} --help 2>/dev/null" 0 "^usage: quelm.*docs/playing.md")
quelm_refusal_check(game.quelm.AScreenshotThatCannotBeWrittenFailsTheRun
  "${quelm_refusal} --driver KRZ --window=320x240 --step 33 --frames 3 --screenshot ${quelm_refusal_dir}/nowhere/shot.tga 2>&1"
  1 "quelm: no screenshot written to [^\n]*/nowhere/shot.tga")
set_tests_properties(game.quelm.ALevelThatIsNotThereIsAnError game.quelm.AScreenshotThatCannotBeWrittenFailsTheRun
                     PROPERTIES TIMEOUT 120)
# The network arenas have only network starts: started alone one is refused saying how to host it (exit 1, as a
# missing level); a host given a level that is no arena names the arenas (exit 2). A host given an arena (by
# --level, or by options.txt's load_level) hosts that one, its --net-report says; without one, the first.
quelm_refusal_check(game.quelm.ANetworkArenaStartedAloneSaysHowToHostIt
  "${quelm_refusal} --headless --frames 5 --level 0x51 2>&1"
  1 "^quelm: level 0x51 is a network arena: host it with --net-host NAME --level 0x51\n")
quelm_refusal_check(game.quelm.HostingALevelThatIsNoArenaNamesTheArenas
  "${quelm_refusal} --headless --frames 5 --net-host Arena --level 17 2>&1"
  2 "^quelm: level 0x11 is no network arena: the arenas are 0x50 to 0x52\n")
add_test(NAME game.quelm.AHostHostsTheArenaItIsGiven
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/host_arena_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-host-arena
                 $<TARGET_FILE:quelm>)
set_tests_properties(game.quelm.AHostHostsTheArenaItIsGiven PROPERTIES TIMEOUT 300 ENVIRONMENT "SDL_VIDEODRIVER=dummy")
# The play command starts in the 3D menu: 120 frames (the box at rest after its zoom-in) of the main page on KRZ
# under SDL's dummy video driver and on OpenGL under Xvfb, against their goldens; the main page captured from the
# X screen with ImageMagick's import (not the program's read-back) against its golden; Esc then Enter on the main
# page end a headless run with 0 (without the menu's quit the run would go on until its time-out).
quelm_shot_check(game.quelm.MainMenuFramesMatchTheGolden
  ARGS "--driver KRZ --window=640x480 --step 33 --frames 120"
  CHECK "-t 2 shot.tga ${quelm_golden}/quelm_krz_menu_640x480.tga" ENV "SDL_VIDEODRIVER=dummy")
if(XVFB_RUN)
  quelm_shot_check(gl.quelm.MainMenuFramesMatchTheGolden
    LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24"
    ARGS "--driver display/OpenGL --window=640x480 --step 33 --frames 120"
    CHECK "-t 2 -f 0.005 shot.tga ${quelm_golden}/quelm_gl_menu_640x480.tga" ENV ${quelm_gl_env}
    PROPERTIES ${quelm_gl_props})
endif()
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  add_test(NAME gl.quelm.MainMenuOnTheXScreenMatchesTheGolden
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_menu_check.sh
                   $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_krz_menu_xscreen_640x480.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 100000)
  set_tests_properties(gl.quelm.MainMenuOnTheXScreenMatchesTheGolden PROPERTIES TIMEOUT 120 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# The multiplayer pages as a player sees them, reached by keys from the main menu (a page every 60 frames, the
# box's turn done): CREATE GAME with the name's frame, JOIN GAME with its list, NETWORK OPTIONS with the options'
# frame and CHARAKTER with its table, sliders and preview, each held at frame 320 and captured from the X screen
# against its golden (the menu light's pulse and the turning preview included).
set(quelm_menu_mp_keys "# the window gains the focus, then MULTIPLAYER from the main page\n30 mouse 0 0\n80 down 208\n82 up 208\n90 down 28\n92 up 28\n")
set(quelm_menu_page_create "150 down 28\n152 up 28\n")
set(quelm_menu_page_join "150 down 208\n152 up 208\n160 down 28\n162 up 28\n")
set(quelm_menu_page_options "150 down 208\n152 up 208\n160 down 208\n162 up 208\n170 down 28\n172 up 28\n")
set(quelm_menu_page_charakter
    "150 down 208\n152 up 208\n160 down 208\n162 up 208\n170 down 208\n172 up 208\n180 down 28\n182 up 28\n")
foreach(page create join options charakter)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-${page}.input)
  file(WRITE ${file} "${quelm_menu_mp_keys}${quelm_menu_page_${page}}")
  if(XVFB_RUN AND QUELM_IMPORT)
    add_test(NAME gl.quelm.MultiplayerPageOnTheXScreenMatchesTheGolden.${page}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hold_check.sh
                     $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_menu_krz_xscreen_${page}_640x480.tga
                     $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 320 --input ${file})
    set_tests_properties(gl.quelm.MultiplayerPageOnTheXScreenMatchesTheGolden.${page} PROPERTIES TIMEOUT 120
                         LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
  endif()
endforeach()
# A start without a usable sound device: no box waits for an answer, one line on stderr says why, and MUSIC & SOUND
# (reached by keys: OPTIONS on the main page, then its third line) says there is no sound, captured from the X screen.
set(quelm_nosound_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-nosound.input)
file(WRITE ${quelm_nosound_file} "# the window gains the focus, OPTIONS, then MUSIC & SOUND\n30 mouse 0 0\n\
80 down 208\n82 up 208\n90 down 208\n92 up 208\n100 down 28\n102 up 28\n\
160 down 208\n162 up 208\n170 down 208\n172 up 208\n180 down 28\n182 up 28\n")
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  add_test(NAME gl.quelm.WithoutASoundDeviceTheGameStartsAtOnceAndTheSoundPageSaysSo
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_nosound_check.sh
                   $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_menu_krz_xscreen_nosound_box.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 300 --input ${quelm_nosound_file})
  set_tests_properties(gl.quelm.WithoutASoundDeviceTheGameStartsAtOnceAndTheSoundPageSaysSo PROPERTIES TIMEOUT 120
                       LABELS gl ENVIRONMENT "${quelm_gl_env}")
endif()
# The menu's box stands behind the page lines: every page drawn with the box and with the box out of sight, at rest
# and, where a page stands while the box turns, mid-turn; each line's glyph pixels the same (KRZ, and OpenGL).
set(quelm_menu_box_args $<TARGET_FILE:bitmake> $<TARGET_FILE:tgadiff> ${CMAKE_SOURCE_DIR}/content/menu
    ${CMAKE_BINARY_DIR}/content/menu ${CMAKE_BINARY_DIR} $<TARGET_FILE:quelm>)
add_test(NAME game.quelm.TheMenusBoxStandsBehindTheLinesOfEveryPage
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_box_behind_lines_check.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-box-krz ${quelm_menu_box_args} --driver KRZ --window=640x480)
set_tests_properties(game.quelm.TheMenusBoxStandsBehindTheLinesOfEveryPage PROPERTIES TIMEOUT 600
                     ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=dummy")
if(XVFB_RUN)
  add_test(NAME gl.quelm.TheMenusBoxStandsBehindTheLinesOfEveryPage
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_box_behind_lines_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-box-gl ${quelm_menu_box_args}
                   --driver display/OpenGL --window=640x480)
  set_tests_properties(gl.quelm.TheMenusBoxStandsBehindTheLinesOfEveryPage PROPERTIES TIMEOUT 600 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# The character page after three colour choices (the mouse sets each slider, Enter takes it), held at frame 330 and
# captured from the X screen: the preview wears the chosen trousers, boots and shirt (red, olive, blue) and the three
# knobs stand where they were set. The held frame is the same on any machine, so the turning preview is compared too.
set(quelm_menu_colours_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-charakter-colours.input)
file(WRITE ${quelm_menu_colours_file} "${quelm_menu_mp_keys}${quelm_menu_page_charakter}\
# COLOR 1 one unit left of the middle, COLOR 2 0.6 right of it, COLOR 3 0.3 right of it
240 mouse -33 0\n250 down 28\n252 up 28\n260 down 208\n262 up 208\n264 mouse 33 0\n265 mouse 20 0\n270 down 28\n\
272 up 28\n280 down 208\n282 up 208\n284 mouse -10 0\n290 down 28\n292 up 28\n")
# The join page with six sessions: six programs host ALPHA .. FOXTROT on loopback; the game (paced, so the hosts'
# answers are in before the frame is held) shows the first five with the down arrow at frame 300, and after a click
# on that arrow the second to the sixth with the up arrow at frame 330.
set(quelm_menu_join6_offered ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-join6-offered.input)
set(quelm_menu_join6_scrolled ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-join6-scrolled.input)
file(WRITE ${quelm_menu_join6_offered} "${quelm_menu_mp_keys}${quelm_menu_page_join}")
file(WRITE ${quelm_menu_join6_scrolled} "${quelm_menu_mp_keys}${quelm_menu_page_join}\
# the mouse onto the down arrow (6.9 units right, 3.4 down), then a click
260 mouse 33 0\n261 mouse 33 0\n262 mouse 33 0\n263 mouse 33 0\n264 mouse 33 0\n265 mouse 33 0\n266 mouse 30 0\n\
267 mouse 0 33\n268 mouse 0 33\n269 mouse 0 33\n270 mouse 0 13\n290 button 0 down\n292 button 0 up\n")
# A join from the menu: on the join page the first session (Down, Enter), then JOIN (five times Down, Enter).
set(quelm_menu_join_first "200 down 208\n202 up 208\n210 down 28\n212 up 28\n220 down 208\n222 up 208\n\
230 down 208\n232 up 208\n240 down 208\n242 up 208\n250 down 208\n252 up 208\n260 down 208\n262 up 208\n\
270 down 28\n272 up 28\n")
set(quelm_menu_refused_join ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-refused-join.input)
file(WRITE ${quelm_menu_refused_join} "${quelm_menu_mp_keys}${quelm_menu_page_join}${quelm_menu_join_first}")
if(XVFB_RUN AND QUELM_IMPORT)
  add_test(NAME gl.quelm.CharakterPreviewWearsTheChosenColoursOnTheXScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hold_check.sh
                   $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_menu_krz_xscreen_charakter_colours_640x480.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --frames 330
                   --input ${quelm_menu_colours_file})
  set_tests_properties(gl.quelm.CharakterPreviewWearsTheChosenColoursOnTheXScreen PROPERTIES TIMEOUT 120 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
  # The key for a gun the player does not own (8, the launcher) on the demo level at frame 60: 0.5 s later the aim
  # cursor stands in the middle of the view and "WAFFE NICHT VORHANDEN !" below it, captured from the X screen on
  # each driver; the strip around both against its golden.
  set(quelm_weapon_text_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-weapon-text.input)
  file(WRITE ${quelm_weapon_text_file} "60 down 9\n62 up 9\n")
  foreach(driver KRZ OpenGL)
    set(driver_arg ${driver})
    if(driver STREQUAL "OpenGL")
      set(driver_arg display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.AKeyForAGunNotOwnedSaysSoBelowTheAimCursorOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hold_check.sh
                     $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_weapon_text_${lower}_xscreen_240x120.tga
                     $<TARGET_FILE:quelm> --driver ${driver_arg} --window=640x480 --step 33 --level 16 --frames 77
                     --input ${quelm_weapon_text_file})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;XSCREEN_CROP=240x120+200+200;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/shots/weapon_text_${lower}/config;${quelm_gl_env}")
  endforeach()
  # F7 on the demo level before the call plate radioed: the mother ship's refusal is read in the message box as well
  # as heard, captured from the X screen 0.6 s later (the box's text line against its golden; German, the form the
  # drone's messages were written in).
  set(quelm_drone_refused_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-drone-refused.input)
  file(WRITE ${quelm_drone_refused_file} "# the window gains the focus, then F7\n30 mouse 0 0\n60 down 65\n62 up 65\n")
  add_test(NAME gl.quelm.F7BeforeTheDronesPlateShowsTheRefusalOnTheXScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hold_check.sh
                   $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_drone_refused_krz_xscreen_250x28.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --step 33 --level 16 --frames 80
                   --input ${quelm_drone_refused_file})
  set_tests_properties(gl.quelm.F7BeforeTheDronesPlateShowsTheRefusalOnTheXScreen PROPERTIES TIMEOUT 120 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=de_DE.UTF-8;XSCREEN_CROP=250x28+187+404;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/shots/drone_refused/config;${quelm_gl_env}")
  add_test(NAME gl.quelm.JoinPageWithSixSessionsOffersTheArrowsOnTheXScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_join_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-join6 $<TARGET_FILE:tgadiff> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e $<TARGET_FILE:quelm>
                   ${quelm_golden}/quelm_menu_krz_xscreen_join6_offered_640x480.tga ${quelm_menu_join6_offered} 300
                   ${quelm_golden}/quelm_menu_krz_xscreen_join6_scrolled_640x480.tga ${quelm_menu_join6_scrolled} 330
                   --driver KRZ --window=640x480 --step 33 --pace)
  set_tests_properties(gl.quelm.JoinPageWithSixSessionsOffersTheArrowsOnTheXScreen PROPERTIES TIMEOUT 300 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
  # A menu join to a host whose arena the game's data lacks (the build's data without its levels container): the
  # join is refused and the main menu says "LEVEL MISSING", held 4 s after JOIN (the text stays 6 s), its strip
  # captured from the X screen against its golden.
  add_test(NAME gl.quelm.ARefusedMenuJoinSaysLevelMissingOnTheMainMenuOnTheXScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_refused_join_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-refused-join $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e $<TARGET_FILE:tgadiff>
                   ${quelm_golden}/quelm_menu_krz_xscreen_level_missing_120x24.tga
                   --driver KRZ --window=640x480 --step 33 --pace --frames 390 --input ${quelm_menu_refused_join})
  set_tests_properties(gl.quelm.ARefusedMenuJoinSaysLevelMissingOnTheMainMenuOnTheXScreen PROPERTIES TIMEOUT 300
                       LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# The quick menu with its texts as a player sees it, captured from the X screen with import on KRZ and on OpenGL: a
# copy of the demo level (under a level id of its own, compiled into a home the checks copy) with the player start on
# the wing's entrance plate, whose info line writes three message lines, and the key dropped onto the start, so it is
# picked up: its picture in the left panel and in the first inventory field. M held from frame 60 and the cursor
# moved over the third weapon field: "WAFFE: BLASTER" as the fourth line. The message lines and the left panel are
# also compared on their own (the text rectangles), so a line missing or garbled fails.
set(quelm_qm_dir ${CMAKE_CURRENT_BINARY_DIR}/shots/quickmenu_text)
set(quelm_qm_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-quickmenu-text.input)
file(WRITE ${quelm_qm_file} "# the window gains the focus\n1 mouse 1 0\n# M held, the cursor over the third weapon field\n"
     "60 down 50\n70 mouse -10 -16\n")
add_test(NAME game.quelm.QuickMenuTextLevelCompiles
         COMMAND sh -c "rm -rf ${quelm_qm_dir} && mkdir -p ${quelm_qm_dir}/home && cd ${quelm_qm_dir} \
&& sed -e 's/^level 0x00000010/level 0x00007468/' -e '/^entity start /,/angle/s/origin .*/origin 32896 256 96/' \
-e '/^entity start /,/angle/s/angle .*/angle 0/' -e '/^entity key1 /,/typ/s/origin .*/origin 32896 256 128/' \
${CMAKE_SOURCE_DIR}/content/levels/sample.txt > quickmenu.txt && $<TARGET_FILE:lvlc> quickmenu.txt 'home/!quickmenu.bit'")
set_tests_properties(game.quelm.QuickMenuTextLevelCompiles PROPERTIES TIMEOUT 120 FIXTURES_SETUP quelm_qm_level)
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    set(golden_driver krz)
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
      set(golden_driver gl)
    endif()
    add_test(NAME gl.quelm.QuickMenuTextsOnTheXScreenMatchTheGolden.${driver}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_quickmenu_check.sh
                     $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_hud_qm_xscreen_${golden_driver}_640x480.tga
                     ${quelm_qm_dir}/home $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33
                     --frames 100000 --level 0x7468 --input ${quelm_qm_file})
    # The message frame's lines (x 190..435, y 408..470) and the left panel (x 8..80, y 328..400) strictly; the whole
    # screen within 1 % (the version banner shows for the first ten seconds of game time, which a slow run is still in).
    set_tests_properties(gl.quelm.QuickMenuTextsOnTheXScreenMatchTheGolden.${driver} PROPERTIES TIMEOUT 180 LABELS gl
                         FIXTURES_REQUIRED quelm_qm_level
                         ENVIRONMENT "ALSOFT_DRIVERS=null;XSCREEN_DIFF=-t 2 -f 0.01;XSCREEN_TEXT=190,408,246,62 8,328,72,72;${quelm_gl_env}")
  endforeach()
endif()
# The menu's quit in the program: a headless run on the main menu (the shipped options.txt, show_menu 1) with Esc and
# then Enter (yes) ends with 0 by the menu's quit (its log line) within 300 frames. An options.txt holding only some
# keys names level 1, which the demo does not ship: the start loads no level, says so, and opens the menu, whose
# quit ends the run the same way.
set(quelm_menu_quit_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-quit.input)
file(WRITE ${quelm_menu_quit_file} "# Esc chooses QUIT on the main page, Enter says yes\n60 down 1\n62 up 1\n110 down 28\n112 up 28\n")
add_test(NAME game.quelm.EscapeThenEnterOnTheMainMenuEndsTheGame
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_quit_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-quit "" ""
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 300 --input ${quelm_menu_quit_file})
add_test(NAME game.quelm.AStartOnALevelTheDataLacksOpensTheMenu
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_quit_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-no-level
                 "net_connection 1" "^world: level 1 is not in the data"
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 300 --input ${quelm_menu_quit_file})
# A number naming an entry of another kind (65537, an entry of the build's data that is no level) opens the menu the
# same way, where loading it as a level would end the program.
add_test(NAME game.quelm.AStartOnAnEntryThatIsNoLevelOpensTheMenu
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_quit_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-no-level-kind
                 "load_level 65537" "^world: level 65537 is not in the data"
                 $<TARGET_FILE:quelm> --headless --step 33 --frames 300 --input ${quelm_menu_quit_file})
set_tests_properties(game.quelm.EscapeThenEnterOnTheMainMenuEndsTheGame game.quelm.AStartOnALevelTheDataLacksOpensTheMenu
                     game.quelm.AStartOnAnEntryThatIsNoLevelOpensTheMenu
                     PROPERTIES TIMEOUT 120 ENVIRONMENT "ALSOFT_DRIVERS=null")
# Every press counts: 1, 2 or 3 taps of Down inside one frame on the main page move the lit line 1, 2 or 3 lines;
# the rest of the way to QUIT goes one tap a frame, then Enter chooses QUIT and Enter says yes. Only when each tap
# of the one frame counted does the first Enter land on QUIT and the run end by the menu's quit.
foreach(taps 1 2 3)
  set(quelm_taps_input "# ${taps} taps of Down in frame 60, the rest one a frame, then QUIT and yes\n")
  foreach(n RANGE 1 ${taps})
    string(APPEND quelm_taps_input "60 down 208\n60 up 208\n")
  endforeach()
  math(EXPR rest "3 - ${taps}")
  foreach(n RANGE 1 3)
    if(n LESS_EQUAL rest)
      math(EXPR frame "60 + 10 * ${n}")
      string(APPEND quelm_taps_input "${frame} down 208\n${frame} up 208\n")
    endif()
  endforeach()
  string(APPEND quelm_taps_input "110 down 28\n110 up 28\n160 down 28\n160 up 28\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-taps-${taps}.input "${quelm_taps_input}")
  add_test(NAME game.quelm.TapsInsideOneFrameMoveTheMenuLineOneLineEach_${taps}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/menu_quit_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-taps-${taps}
                   "" "" $<TARGET_FILE:quelm> --headless --step 33 --frames 300
                   --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-taps-${taps}.input)
  set_tests_properties(game.quelm.TapsInsideOneFrameMoveTheMenuLineOneLineEach_${taps}
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "ALSOFT_DRIVERS=null")
endforeach()
# A tap of Esc (pressed and released inside one frame) in play opens the in-game menu.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-esc-tap.input "# Esc pressed and released in frame 90\n90 down 1\n90 up 1\n")
quelm_refusal_check(game.quelm.ATapOfEscapeInsideOneFrameOpensTheInGameMenu
  "${quelm_refusal} --headless --log --step 33 --frames 150 --level 16 --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-esc-tap.input 2>&1"
  0 "\nlevel: the in-game menu opens\n")
set_tests_properties(game.quelm.ATapOfEscapeInsideOneFrameOpensTheInGameMenu PROPERTIES TIMEOUT 120)

# A newcomer wins the firing range, the last level, in the program by keys alone (no developer keys): once the
# crates' chain has gone off, east along the line of sight to the far wall (Up), north between the block and the wall
# (Left) onto the exit; the player touches it alive and the end sequence plays.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-range-walk.input
     "# east to the far wall, then north onto the exit\n130 down 200\n440 up 200\n450 down 203\n540 up 203\n")
quelm_refusal_check(game.quelm.ANewcomerWalksTheFiringRangeToItsExitAndTheEndSequencePlays
  "${quelm_refusal} --headless --log --step 33 --frames 620 --level 18 --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-range-walk.input 2>&1"
  0 "\nexit: the player \\(health [1-9][0-9]*\\) leaves for level 0\n.*world: the game is completed, the end sequence plays\n")
set_tests_properties(game.quelm.ANewcomerWalksTheFiringRangeToItsExitAndTheEndSequencePlays PROPERTIES TIMEOUT 180)

# A newcomer plays each level of the episode through to its exit by keys alone (no developer keys), in the real
# program at a fixed step from the same random seed (tests/game/level_walk_check.sh): a headless run whose log must
# show the player leaving alive, and a run in a window under Xvfb held as the player reaches the exit (the frame he
# touches it, or just before where it would then lie below the view): the lower half of the X screen (the exit
# ahead, the weapon in hand, health and shield) against its golden.
# A quarter turn by the mouse from frame FIRST: seven steps of STEP and one of LAST (-40 and -23 turn left).
function(quelm_turn_input var first step last)
  set(text "")
  foreach(i RANGE 6)
    math(EXPR frame "${first} + ${i}")
    string(APPEND text "${frame} mouse ${step} 0\n")
  endforeach()
  math(EXPR frame "${first} + 7")
  string(APPEND text "${frame} mouse ${last} 0\n")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
# The demo level: north from the start to the pickup room's doorway, a quarter turn left, west through the doorway
# over the blaster and the launcher, a quarter turn right, north over the key into the teleport block, which puts
# him in the wing's last room facing the exit; on to it, which leaves for the firing range.
quelm_turn_input(quelm_turn_left 250 -40 -23)
quelm_turn_input(quelm_turn_right 655 40 23)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-level16-walk.input
     "10 down 200\n245 up 200\n${quelm_turn_left}265 down 200\n650 up 200\n${quelm_turn_right}665 down 200\n"
     "715 up 200\n740 down 200\n")
# The firing range: once the crates' chain has gone off, east along the line of sight to the far wall, a quarter turn
# left and north onto the exit behind the block, which ends the game.
quelm_turn_input(quelm_turn_left 445 -40 -23)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-level18-walk.input
     "130 down 200\n440 up 200\n${quelm_turn_left}455 down 200\n")
# The window's options come from quelm_level_walk_window where it is set (a capture going on from a quick save).
function(quelm_level_walk_check name level hold frames golden)
  set(window "--driver KRZ --window=320x240")
  if(DEFINED quelm_level_walk_window)
    set(window "${quelm_level_walk_window}")
  endif()
  if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 320x240x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/level_walk_check.sh
                     $<TARGET_FILE:tgadiff> ${quelm_golden}/${golden} 320x120+0+120 ${hold} "${window}"
                     ${ARGN} -- $<TARGET_FILE:quelm> --step 33 --frames ${frames} --level ${level}
                     --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-level${level}-walk.input)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null")
  endif()
endfunction()
quelm_level_walk_check(gl.quelm.ANewcomerPlaysTheDemoLevelThroughTheTeleportToTheRangeExit 16 814 830
  quelm_level16_exit_xscreen_320x120.tga "^exit: the player \\(health [1-9][0-9]*\\) leaves for level 18$")
# The boss level: its input, frame by frame, is tests/game/fixtures/level17_walk.input (the fly and the captain
# brought down from the start's line, the four-legs in the pit, a quick save, then the exit there). The fight's
# course hangs on what the renderer has shown the enemies, so the run in the window goes on from the quick save (F9)
# instead of fighting again: a quarter turn left and on to the exit.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/game/fixtures/level17_walk.input
               ${CMAKE_CURRENT_BINARY_DIR}/quelm-level17-walk.input COPYONLY)
quelm_turn_input(quelm_turn_left 120 -40 -23)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-level17-capture.input "60 down 67\n62 up 67\n${quelm_turn_left}135 down 200\n")
set(quelm_level_walk_window "--driver KRZ --window=320x240 --input ${CMAKE_CURRENT_BINARY_DIR}/quelm-level17-capture.input")
quelm_level_walk_check(gl.quelm.ANewcomerBringsTheThreeBossesDownAndTakesTheExitInThePit 17 170 1700
  quelm_level17_exit_xscreen_320x120.tga "^player: quick save$" "^exit: the player \\(health [1-9][0-9]*\\) leaves for level 18$")
unset(quelm_level_walk_window)
# Nobody is trapped in the boss level's pit: a copy of the level (its own id, compiled into the run's home) with the
# player start on the pit's floor west of the step, facing the ladder on its west face; walking forward he climbs
# it and, 4 s in, stands on the step at the hall floor's height.
set(quelm_pit_dir ${CMAKE_CURRENT_BINARY_DIR}/quelm-pit-ladder)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/quelm-pit-ladder.input "30 down 200\n")
quelm_refusal_check(game.quelm.ALadderClimbsOutOfTheBossLevelsPitOntoTheStep
  "rm -rf ${quelm_pit_dir} && mkdir -p ${quelm_pit_dir}/home && cd ${quelm_pit_dir} \
&& sed -e 's/^level 0x00000011/level 0x00007465/' -e '/^entity start /,/angle/s/origin .*/origin 800 2184 -208/' \
${CMAKE_SOURCE_DIR}/content/levels/bosses.txt >pit.txt && grep -q '^  origin 800 2184 -208' pit.txt \
&& $<TARGET_FILE:lvlc> pit.txt 'home/!pit.bit' >/dev/null && XDG_CONFIG_HOME=${quelm_pit_dir}/config ALSOFT_DRIVERS=null \
$<TARGET_FILE:quelm> --headless --log --step 33 --frames 120 --level 0x7465 --home ${quelm_pit_dir}/home \
--input ${CMAKE_CURRENT_BINARY_DIR}/quelm-pit-ladder.input 2>&1 | grep '^player: end'"
  0 "^player: end \\(3[0-5]\\.[0-9]+ -0\\.8[0-9] ")
set_tests_properties(game.quelm.ALadderClimbsOutOfTheBossLevelsPitOntoTheStep PROPERTIES TIMEOUT 120)
quelm_level_walk_check(gl.quelm.ANewcomerPlaysTheFiringRangeToTheExitThatEndsTheGame 18 517 620
  quelm_level18_exit_xscreen_320x120.tga "^exit: the player \\(health [1-9][0-9]*\\) leaves for level 0$"
  "^world: the game is completed, the end sequence plays$")

# A network game of three programs on 127.0.0.1 (a host and two clients joining by name, each in its own home),
# and a join to a name nobody hosts.
add_test(NAME game.quelm.ThreeProgramsPlayOneNetworkGameOnLoopback
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_game_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
# The network games' programs step in real time and wait for each other much of it, so they run beside other
# tests rather than alone. What each does by frame does not hang on how far the others have got (the host counts
# frames once its players are in, a client's run ends with the game), so a busy machine only makes them longer: the
# time-outs are a safety net for a sanitizer build on two busy processors.
set_tests_properties(game.quelm.ThreeProgramsPlayOneNetworkGameOnLoopback PROPERTIES TIMEOUT 900)
# Esc in a network game with two programs on 127.0.0.1: the client's X screen shows the network game's page
# (captured from outside, a crop against its golden); BACK TO GAME plays on, ABORT GAME leaves for the main menu
# (a crop of the main menu's golden) and the host frees the slot.
if(XVFB_RUN AND QUELM_IMPORT)
  add_test(NAME gl.quelm.EscInANetworkGameShowsItsPageBackToGamePlaysOnAbortLeaves
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_menu_xscreen_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-menu $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e $<TARGET_FILE:tgadiff>
                   ${quelm_golden}/quelm_net_krz_xscreen_ingame_page_crop.tga
                   ${quelm_golden}/quelm_krz_menu_xscreen_640x480.tga)
  set_tests_properties(gl.quelm.EscInANetworkGameShowsItsPageBackToGamePlaysOnAbortLeaves PROPERTIES TIMEOUT 600
                       LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()

# The status table as a player sees it (net_e2e/net_status_check.sh): a headless host and a client on the X screen,
# the client unnamed in its options; the client kills the host, both tables give it 1 frag and every row a name, and
# Tab shows the table with its headings over the numbers, captured from outside against the golden (in German: the
# language is set).
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  add_test(NAME gl.quelm.TheStatusTableCountsTheClientsKillUnderItsHeadingsOnTheXScreen
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_status_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-status $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e $<TARGET_FILE:tgadiff>
                   ${quelm_golden}/quelm_net_status_xscreen_420x48.tga)
  set_tests_properties(gl.quelm.TheStatusTableCountsTheClientsKillUnderItsHeadingsOnTheXScreen PROPERTIES TIMEOUT 600
                       LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=de_DE.UTF-8")
endif()
# A network player without a game (the hostile peer of the network game test): joins over ENet and sends what
# it is told, forged or not.
add_executable(net_peer ${CMAKE_CURRENT_SOURCE_DIR}/game/fixtures/net_peer.cpp
                        ${CMAKE_CURRENT_SOURCE_DIR}/game/fixtures/net_peer_node.cpp)
target_link_libraries(net_peer PRIVATE quelm_game quelm_platform_real)
add_dependencies(test_game net_peer)
# The same game with a forging fourth player: the honest programs agree, nobody but the forger moves, every
# program ends with 0 and the host logs its drops at most once a second.
add_test(NAME game.quelm.AForgingPeerMovesOnlyItsOwnCopyInANetworkGame
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_hostile_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-hostile
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> $<TARGET_FILE:net_peer> ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
set_tests_properties(game.quelm.AForgingPeerMovesOnlyItsOwnCopyInANetworkGame PROPERTIES TIMEOUT 600)
# A peer's launcher rocket, as an honest player's weapon records it: the host and the client repeat it and play on.
add_test(NAME game.quelm.APeersRocketFliesOnTheHostAndTheClientWhoPlayOn
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_rocket_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-rocket
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> $<TARGET_FILE:net_peer> ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
set_tests_properties(game.quelm.APeersRocketFliesOnTheHostAndTheClientWhoPlayOn PROPERTIES TIMEOUT 600)
# A peer never admitted removes no item; an admitted one's side outside -1..1 is refused.
add_test(NAME game.quelm.AnUnadmittedPeerRemovesNoItemAndNoSideOutsideTheTableIsKept
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_intruder_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-intruder
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> $<TARGET_FILE:net_peer> ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
set_tests_properties(game.quelm.AnUnadmittedPeerRemovesNoItemAndNoSideOutsideTheTableIsKept PROPERTIES TIMEOUT 600)
# A peer that tries the bounds on shot and death reports: a record from out of reach hurts nobody, records from
# beside the host are taken no faster than the weapon fires, alternating death reports give one frag a life.
add_executable(net_peer_bounds ${CMAKE_CURRENT_SOURCE_DIR}/game/fixtures/net_peer_bounds.cpp
                               ${CMAKE_CURRENT_SOURCE_DIR}/game/fixtures/net_peer_node.cpp)
target_link_libraries(net_peer_bounds PRIVATE quelm_game quelm_platform_real)
add_dependencies(test_game net_peer_bounds)
add_test(NAME game.quelm.ShotAndDeathReportsOfAPeerStayWithinTheirBounds
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_bounds_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-bounds
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> $<TARGET_FILE:net_peer_bounds>
                 ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
set_tests_properties(game.quelm.ShotAndDeathReportsOfAPeerStayWithinTheirBounds PROPERTIES TIMEOUT 600)
# Joins that recover: a client without the host's level refuses it and ends with 1 while the next joiner is
# admitted at once; a player who gave up waiting holds no seat when one comes free.
add_test(NAME game.quelm.JoinsRecoverFromAMissingLevelAndFromPlayersWhoLeaveWaiting
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_recover_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-recover
                 $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake> ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e)
set_tests_properties(game.quelm.JoinsRecoverFromAMissingLevelAndFromPlayersWhoLeaveWaiting PROPERTIES TIMEOUT 600)
# A menu join after a failed one, by keys in a window: the game joins a full arena (its first session), waits, and is
# back on the main menu when that host ends; at frame 950 it goes to JOIN GAME again and joins the second host, on
# the first one's port, and plays.
set(quelm_menu_rejoin ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-rejoin.input)
file(WRITE ${quelm_menu_rejoin} "${quelm_menu_mp_keys}${quelm_menu_page_join}${quelm_menu_join_first}\
# again: MULTIPLAYER, JOIN GAME, the first session, JOIN\n950 down 208\n952 up 208\n960 down 28\n962 up 28\n\
1020 down 208\n1022 up 208\n1030 down 28\n1032 up 28\n1070 down 208\n1072 up 208\n1080 down 28\n1082 up 28\n\
1090 down 208\n1092 up 208\n1100 down 208\n1102 up 208\n1110 down 208\n1112 up 208\n1120 down 208\n1122 up 208\n\
1130 down 208\n1132 up 208\n1140 down 28\n1142 up 28\n")
if(XVFB_RUN)
  add_test(NAME game.quelm.AMenuJoinAfterAFailedOneCompletesByKeysInAWindow
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_rejoin_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-rejoin $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e ${quelm_menu_rejoin} 1500 --driver KRZ --window=640x480)
  set_tests_properties(game.quelm.AMenuJoinAfterAFailedOneCompletesByKeysInAWindow PROPERTIES TIMEOUT 600 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# ABORT GAME in a game joined through the menu, by keys in a window: MULTIPLAYER, JOIN GAME, the session, JOIN; in
# the game Esc at frame 400, Down and Enter. Held at frame 660 the X screen shows the 3D main menu (captured from
# outside, its title and first line against the main menu's golden), and the host, still playing, frees the slot.
set(quelm_menu_abort ${CMAKE_CURRENT_BINARY_DIR}/quelm-menu-abort.input)
file(WRITE ${quelm_menu_abort} "${quelm_menu_mp_keys}${quelm_menu_page_join}${quelm_menu_join_first}\
# in the game: Esc, then ABORT GAME (one line down from OPTIONS)\n400 down 1\n402 up 1\n450 down 208\n452 up 208\n\
490 down 28\n492 up 28\n")
if(XVFB_RUN AND QUELM_IMPORT)
  add_test(NAME gl.quelm.AbortGameInAGameJoinedThroughTheMenuShowsTheMainMenuAndTheHostFreesTheSlot
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e/net_menu_abort_check.sh
                   ${CMAKE_CURRENT_BINARY_DIR}/quelm-net-menu-abort $<TARGET_FILE:quelm> $<TARGET_FILE:bitmake>
                   ${CMAKE_CURRENT_SOURCE_DIR}/net_e2e ${quelm_menu_abort} 660 $<TARGET_FILE:tgadiff>
                   ${quelm_golden}/quelm_krz_menu_xscreen_640x480.tga --driver KRZ --window=640x480)
  set_tests_properties(gl.quelm.AbortGameInAGameJoinedThroughTheMenuShowsTheMainMenuAndTheHostFreesTheSlot
                       PROPERTIES TIMEOUT 600 LABELS gl ENVIRONMENT "ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# The screen texts on the real screen: a hall of their own (game/levels/hud_screens.txt, built into the run's home)
# where the player walks east onto a plate that types the level's goal line and starts a 20-second countdown at the
# top. Frame 75 (the line typed, the countdown at 019) from the program on KRZ under SDL's dummy video driver and on
# OpenGL under Xvfb against their goldens; and the X screen captured from outside (import) while the game runs paced,
# against its golden (one second of the countdown beside the typed line).
set(quelm_hud_screens_level ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_screens.txt)
set(quelm_hud_screens_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-hud-screens.input)
file(WRITE ${quelm_hud_screens_file} "# the window gains the focus, then the player walks east onto the plate\n1 mouse 1 0\n"
     "10 down 200\n45 up 200\n")
set(quelm_hud_screens_args "--window=640x480 --level 0x7470 --step 33 --input ${quelm_hud_screens_file}")
function(quelm_hud_screens_shot name driver golden check)
  cmake_parse_arguments(arg "" "" "LAUNCHER;ENV;PROPERTIES" ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shots/${name})
  add_test(NAME ${name}
           COMMAND ${arg_LAUNCHER} sh -c "rm -rf ${dir} && mkdir -p ${dir}/home && cd ${dir} \
&& $<TARGET_FILE:lvlc> ${quelm_hud_screens_level} 'home/!hud_screens.bit' >/dev/null \
&& $<TARGET_FILE:quelm> --driver ${driver} ${quelm_hud_screens_args} --frames 75 --home ${dir}/home --screenshot shot.tga \
&& $<TARGET_FILE:tgadiff> ${check} shot.tga ${quelm_golden}/${golden}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "ALSOFT_DRIVERS=null;XDG_CONFIG_HOME=${dir}/config;${arg_ENV}" ${arg_PROPERTIES})
endfunction()
quelm_hud_screens_shot(game.quelm.TheGoalLineAndTheCountdownShowOnTheScreen KRZ quelm_hud_goal_krz_640x480.tga
                       "-t 2" ENV "SDL_VIDEODRIVER=dummy")
if(XVFB_RUN)
  quelm_hud_screens_shot(gl.quelm.TheGoalLineAndTheCountdownShowOnTheScreen display/OpenGL
                         quelm_hud_goal_gl_640x480.tga "-t 2 -f 0.005"
                         LAUNCHER ${XVFB_RUN} -a -s "-screen 0 640x480x24" ENV ${quelm_gl_env} PROPERTIES ${quelm_gl_props})
endif()
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  add_test(NAME gl.quelm.TheGoalLineAndTheCountdownOnTheXScreenMatchTheGolden
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                   $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${quelm_hud_screens_level}
                   ${quelm_golden}/quelm_hud_countdown_krz_xscreen_640x480.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --level 0x7470 --step 33
                   --input ${quelm_hud_screens_file} --frames 130)
  # The countdown's second on the golden is frame 130, held on the screen: one capture, whatever the machine's pace.
  set_tests_properties(gl.quelm.TheGoalLineAndTheCountdownOnTheXScreenMatchTheGolden PROPERTIES TIMEOUT 120
                       LABELS gl ENVIRONMENT "XSCREEN_HOLD=1;ALSOFT_DRIVERS=null;${quelm_gl_env}")
endif()
# The screen overlay as a player sees it: a hall of its own (game/levels/hud_overlay.txt) where a crate two units
# ahead of the player goes off half a second in; its blast hurts him and the overlay flashes red. Frame 48 (the flash
# three frames old) held on the X screen and captured from outside, on KRZ and on OpenGL, against their goldens.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  set(quelm_hud_overlay_level ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_overlay.txt)
  foreach(driver KRZ OpenGL)
    set(name gl.quelm.TheDamageFlashOnTheXScreenMatchesTheGolden.${driver})
    string(TOLOWER ${driver} lower)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${quelm_hud_overlay_level}
                     ${quelm_golden}/quelm_hud_flash_${lower}_xscreen_640x480.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7473 --step 33 --frames 48)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;XSCREEN_HOLD=1;${quelm_gl_env}")
  endforeach()
endif()
# The zoom as a player sees it: in a hall of its own (game/levels/hud_zoom.txt) the player walks over the particle
# accelerator and its particles, chooses it (key 5) and holds fire: the view narrows, the overlay's green filter
# tints it and the crosshair stands in the middle. Frame 140 held on the X screen, on KRZ and OpenGL.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  set(quelm_hud_zoom_input ${CMAKE_CURRENT_BINARY_DIR}/quelm-hud-zoom.input)
  file(WRITE ${quelm_hud_zoom_input} "# focus, walk onto the weapon, choose it, hold fire\n1 mouse 1 0\n"
       "40 down 200\n60 up 200\n70 key 6\n80 button 0 down\n")
  foreach(driver KRZ OpenGL)
    set(name gl.quelm.TheZoomsGreenFilterAndCrosshairOnTheXScreenMatchTheGolden.${driver})
    string(TOLOWER ${driver} lower)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_zoom.txt
                     ${quelm_golden}/quelm_hud_zoom_${lower}_xscreen_640x480.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7474 --step 33
                     --input ${quelm_hud_zoom_input} --frames 140)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;XSCREEN_HOLD=1;${quelm_gl_env}")
  endforeach()
endif()
# A dialog as a player sees it: in a hall of its own (game/levels/hud_dialog.txt) a plate under the start fires the
# demo's dialog a quarter second in; frame 40, held on the X screen: its first speaker's portrait (K) stands in the
# quick menu's left panel and the line below the view. The strip of both against its golden, on KRZ.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  set(name gl.quelm.ADialogShowsItsSpeakersPortraitInTheQuickMenuOnTheXScreen)
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                   $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_dialog.txt
                   ${quelm_golden}/quelm_hud_dialog_krz_xscreen_320x100.tga
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 --level 0x7475 --step 33 --frames 40)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                       ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;XSCREEN_HOLD=1;XSCREEN_CROP=320x100+0+322;${quelm_gl_env}")
endif()
# A developer's marker as he sees it (game/xscreen_marker_check.sh): in a hall of its own (game/levels/marker_view.txt)
# a headless run makes a marker with the editor's keys and names it "gate"; from the start, frame 40 held on the X
# screen shows its two lines facing the view, read left to right, with the developer keys on (the crop against its
# golden, on KRZ and OpenGL), and nothing there with them off (that capture must fail the golden).
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(name gl.quelm.ADevelopersMarkerShowsItsNameAndNumberFacingTheViewOnlyWithTheDeveloperKeysOnTheXScreen.${driver})
    string(TOLOWER ${driver} lower)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_marker_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/marker_view.txt
                     0x7478 ${quelm_golden}/quelm_marker_${lower}_xscreen_240x112.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33 --frames 40)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;XSCREEN_CROP=240x112+200+232;${quelm_gl_env}")
  endforeach()
endif()
# The 8-bit KRX driver in play as a player sees it: the demo level from the player's start at frame 120, windowed and
# full screen, held on the X screen and captured from outside; the lower half (the floor, the targets and the HUD's
# digits, bars and weapon picture, drawn opaque as the driver can) against one golden, checked by eye against KRZ's
# frame of the same run. The capture must hold at least 16 distinct colours: a flat fill fails, and the colour count
# is checked to fail on one.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(setup Window FullScreen)
    set(size_arg --window=640x480)
    if(setup STREQUAL "FullScreen")
      set(size_arg --mode 640x480)
    endif()
    set(name gl.quelm.KrxInPlayShowsTheLevelAndTheHudOnTheXScreen.${setup})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hold_check.sh
                     $<TARGET_FILE:tgadiff> ${quelm_golden}/quelm_krx_play_xscreen_640x240.tga
                     $<TARGET_FILE:quelm> --driver KRX ${size_arg} --step 33 --frames 120 --level 16)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;XSCREEN_CROP=640x240+0+240;XSCREEN_COLOURS=16")
  endforeach()
endif()
set(quelm_flat_dir ${CMAKE_CURRENT_BINARY_DIR}/shots/flat_frame)
add_test(NAME game.quelm.AFlatFrameFailsTheColourCountThatTheKrxGoldenPasses
         COMMAND sh -c "rm -rf ${quelm_flat_dir} && mkdir -p ${quelm_flat_dir} && cd ${quelm_flat_dir} \
&& /usr/bin/convert -size 640x240 xc:rgb\\(180,60,60\\) -type TrueColor flat.tga \
&& ! sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_colours.sh flat.tga 16 \
&& sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_colours.sh ${quelm_golden}/quelm_krx_play_xscreen_640x240.tga 16")
# The zoom measured on the X screen (game/xscreen_zoom_check.sh): in the zoom hall with its pillar made of metal,
# frame 79 (before the zoom) and frame 140 (the zoom held) on KRZ, OpenGL and KRX: zoomed, the pillar 20 units ahead
# is four times as wide and the HUD's rows stand as unzoomed. On KRX (which leaves the green filter out) the
# zoomed middle of the view is also kept as a golden, checked by eye against KRZ's.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL KRX)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    set(golden_env "")
    if(driver STREQUAL "KRX")
      set(golden_env "XSCREEN_GOLDEN=${quelm_golden}/quelm_krx_zoom_xscreen_320x240.tga;XSCREEN_CROP=320x240+160+120")
    endif()
    set(name gl.quelm.TheZoomMagnifiesAFarTargetFourTimesAndLeavesTheHudOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_zoom_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_zoom.txt
                     79 140
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7474 --step 33
                     --input ${quelm_hud_zoom_input})
    set_tests_properties(${name} PROPERTIES TIMEOUT 180 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${golden_env};${quelm_gl_env}")
  endforeach()
  # Every weapon in hand, lower right (game/xscreen_weapons_check.sh): seven runs in the weapons hall, each held
  # at frame 100 with one weapon taken by its key, on KRZ and OpenGL against their goldens.
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.EachWeaponInHandIsDrawnLowerRightOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24"
                     sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_weapons_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_weapons.txt
                     ${quelm_golden}/quelm_weapons_${lower}_xscreen_1120x150.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7475 --step 33)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${quelm_gl_env}")
  endforeach()
endif()
# The lens reflection at the demo hall's window as a player sees it (game/xscreen_lens_check.sh): facing the window a
# faint flare brightens a corner of the view, facing away it changes no pixel; on KRZ and OpenGL, the flare's corner
# against its golden.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.TheLensFlaresOnlyTowardItsWindowOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_lens_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt
                     ${quelm_golden}/quelm_lens_${lower}_xscreen_160x120.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${quelm_gl_env}")
  endforeach()
endif()
# The scatterer's beam leaves the muzzle of the weapon drawn in hand, as a player sees it
# (game/xscreen_beam_check.sh): the weapons hall with the scatterer's figure marked at its muzzle; fired, the beam
# reaches from the cross-hair to the mark and no farther; on KRZ and OpenGL.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    set(name gl.quelm.TheScatterersBeamLeavesTheDrawnMuzzleOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_beam_check.sh
                     $<TARGET_FILE:lvlc> $<TARGET_FILE:mdlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_weapons.txt
                     ${CMAKE_SOURCE_DIR}/content/models/weapons.txt
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7475 --step 33)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${quelm_gl_env}")
  endforeach()
endif()
# The held weapon and the HUD before a wall within reach, as a player sees them: in the weapons hall the player takes
# the scatterer and walks up against the pillar ahead; frame 230 held on the X screen, the lower right (the weapon
# in hand, the HUD's ammunition and picture) against its golden, on OpenGL (whose depth test once let the wall hide
# them) and KRZ.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  set(quelm_wall_input ${CMAKE_CURRENT_BINARY_DIR}/quelm-weapon-at-wall.input)
  file(WRITE ${quelm_wall_input} "# focus, walk over the weapons, take the scatterer, walk up to the pillar\n1 mouse 1 0\n"
       "40 down 200\n60 up 200\n70 down 4\n73 up 4\n80 down 200\n220 up 200\n")
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.TheWeaponInHandAndTheHudStandBeforeAWallWithinReachOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_weapons.txt
                     ${quelm_golden}/quelm_weapon_wall_${lower}_xscreen_200x150.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7475 --step 33
                     --input ${quelm_wall_input} --frames 230)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;XSCREEN_HOLD=1;XSCREEN_CROP=200x150+440+330;${quelm_gl_env}")
  endforeach()
endif()
# The range's crates through its see-through glass as a player sees them (game/xscreen_glass_check.sh): moving the
# crates away changes the view through the glass; the view against its golden, on OpenGL and KRZ (which mixes the
# glass over the crates at its alpha in 32 steps).
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.TheRangesCratesShowThroughItsGlassOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_glass_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/range.txt
                     ${quelm_golden}/quelm_glass_${lower}_xscreen_240x120.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33)
    set_tests_properties(${name} PROPERTIES TIMEOUT 180 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${quelm_gl_env}")
  endforeach()
endif()
# A dead player's textured blood pool as a player sees it (game/xscreen_pool_check.sh): killed by the developer key
# L in the zoom hall, seen from behind; on KRZ and OpenGL against their goldens.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  foreach(driver KRZ OpenGL)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    string(TOLOWER ${driver} lower)
    set(name gl.quelm.ADeadPlayerLiesInATexturedPoolOnTheXScreen.${driver})
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_pool_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> ${CMAKE_CURRENT_SOURCE_DIR}/game/levels/hud_zoom.txt
                     ${quelm_golden}/quelm_pool_${lower}_xscreen_160x100.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --level 0x7474 --step 33)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=en_US.UTF-8;${quelm_gl_env}")
  endforeach()
endif()
# The briefing as a player sees it: options.txt with testVersion 0 on the demo level: the briefing's frame stands
# open and its mission lines type themselves over it (in German: the language is set) while the loading screen
# counts. Frame 200 held on the X screen, on KRZ and OpenGL.
if(XVFB_RUN AND QUELM_IMPORT AND QUELM_XWININFO)
  set(quelm_hud_briefing_options ${CMAKE_CURRENT_BINARY_DIR}/quelm-hud-briefing-options.txt)
  file(WRITE ${quelm_hud_briefing_options} "testVersion 0\nshow_menu 0\nload_level 16\n")
  foreach(driver KRZ OpenGL)
    set(name gl.quelm.TheBriefingOnTheXScreenMatchesTheGolden.${driver})
    string(TOLOWER ${driver} lower)
    set(arg_driver ${driver})
    if(driver STREQUAL "OpenGL")
      set(arg_driver display/OpenGL)
    endif()
    add_test(NAME ${name}
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/game/xscreen_hud_check.sh
                     $<TARGET_FILE:tgadiff> $<TARGET_FILE:lvlc> -
                     ${quelm_golden}/quelm_hud_briefing_${lower}_xscreen_640x480.tga
                     $<TARGET_FILE:quelm> --driver ${arg_driver} --window=640x480 --step 33 --frames 200)
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 LABELS gl
                         ENVIRONMENT "ALSOFT_DRIVERS=null;LC_ALL=de_DE.UTF-8;XSCREEN_HOLD=1;XSCREEN_OPTIONS_FILE=${quelm_hud_briefing_options};${quelm_gl_env}")
  endforeach()
endif()

# The marker editor's keys in the real program (game/marker_keys_check.sh): with the developer keys on, a marker named
# while the up arrow is held is saved into the home and the player stays put; off, the keys write nothing.
add_test(NAME game.quelm.AMarkerNamedWhileAnArrowIsHeldIsSavedAndMovesNobodyOnlyWithTheDeveloperKeys
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/marker_keys_check.sh $<TARGET_FILE:quelm>)
set_tests_properties(game.quelm.AMarkerNamedWhileAnArrowIsHeldIsSavedAndMovesNobodyOnlyWithTheDeveloperKeys
                     PROPERTIES TIMEOUT 120 ENVIRONMENT "ALSOFT_DRIVERS=null")

# Walking, turning, jumping and punching on the real input backend: windowed runs on KRZ under SDL's dummy video
# driver, the input's keyboard and mouse lines pushed into SDL's event queue and its pad lines moving a virtual game
# controller attached to SDL's joystick layer (with --gamepad). The window gains the focus on frame 1; from frame 10
# the player walks forward (up arrow, the left stick), turns right (the mouse, the right stick), jumps at frame 60
# (mouse button 2, the left trigger), runs from frame 120 and punches at frame 200 (mouse button 1, the right
# trigger). Both end with 0 and the player more than 5 units across the start's heading: it walked and turned (the
# jump and the blow on these signals are checked on the scripted devices, tests/scenario/player_*).
set(quelm_sdl_keys_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-sdl-keys.input)
file(WRITE ${quelm_sdl_keys_file} "1 mouse 1 0\n10 down 200\n30 mouse 40 0\n31 mouse 40 0\n32 mouse 40 0\n"
     "33 mouse 40 0\n60 button 1 down\n63 button 1 up\n120 down 54\n200 button 0 down\n203 button 0 up\n")
set(quelm_sdl_pad_file ${CMAKE_CURRENT_BINARY_DIR}/quelm-sdl-pad.input)
file(WRITE ${quelm_sdl_pad_file} "1 mouse 1 0\n10 pad lefty -1\n30 pad rightx 0.6\n40 pad rightx 0\n"
     "60 pad lefttrigger 1\n63 pad lefttrigger 0\n120 pad button 1 down\n200 pad righttrigger 1\n"
     "203 pad righttrigger 0\n")
foreach(setup keys pad)
  set(name game.quelm.ThePlayerWalksAndTurnsThroughSdl_${setup})
  set(extra "")
  if(setup STREQUAL "pad")
    set(extra --gamepad)
  endif()
  add_test(NAME ${name}
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/game/player_walk_check.sh ${CMAKE_CURRENT_BINARY_DIR}/quelm-sdl-${setup}
                   $<TARGET_FILE:quelm> --driver KRZ --window=640x480 ${extra} --step 33 --frames 300 --log --level 16
                   --input ${quelm_sdl_${setup}_file})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120
                       ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_VIDEODRIVER=dummy;WALK_CHECK_TURNED=1")
endforeach()

# A seeded random player on every content level (tests/game/play_through_check.sh): walking, turning, firing every
# weapon, the launcher's rounds, the drone called, quick and menu saves and loads, the developer keys that kill the
# enemies in sight and the player; the demo level from its start and from the arena's opening (the golem and the
# bigboy in sight), the boss level, the range, and the three arenas in a network game of one program. Every save
# must load, the game play on, nothing end it. The seed is printed on a failure; QUELM_PLAY_SEED replaces the
# fixed one to look for more.
function(quelm_play_through name dir seed frames)
  add_test(NAME ${name}
           COMMAND sh -c "sh ${CMAKE_CURRENT_SOURCE_DIR}/game/play_through_check.sh ${CMAKE_CURRENT_BINARY_DIR}/play-${dir} \${QUELM_PLAY_SEED:-${seed}} ${frames} \"$@\""
                   play ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()
set(quelm_random_player game.quelm.ASeededRandomPlayerPlaysOnWithSavesLoadsAndKills)
quelm_play_through(${quelm_random_player}.DemoFromTheStart demo 16 900 $<TARGET_FILE:quelm> --level 16)
quelm_play_through(${quelm_random_player}.DemoAtTheArena demo-arena 1616 600
                   --at-arena $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt
                   $<TARGET_FILE:quelm> --level 0x7462)
quelm_play_through(${quelm_random_player}.Bosses bosses 17 900 $<TARGET_FILE:quelm> --level 17)
quelm_play_through(${quelm_random_player}.Range range 18 900 $<TARGET_FILE:quelm> --level 18)
# The same check without chance: F10/F9 and the in-game menu's slot 3 save and load each level mid-play.
foreach(level 16 17 18)
  quelm_play_through(game.quelm.QuickSaveAndLoadAndTheMenusSlotOfLevel${level}ThroughTheKeys keys-${level} keys 900
                     $<TARGET_FILE:quelm> --level ${level})
endforeach()
# The arenas in a network game of one program (the host its only player; no saves there).
foreach(arena 80 81 82)
  quelm_play_through(${quelm_random_player}.Arena${arena} arena-${arena} ${arena} 600
                     $<TARGET_FILE:quelm> --level ${arena} --net-host Arena --net-port 0 --net-players 1)
  set_property(TEST ${quelm_random_player}.Arena${arena} APPEND PROPERTY ENVIRONMENT
               "PLAY_NETWORK=1;QUELM_NET_LOOPBACK_ONLY=1")
endforeach()
