# The scenario tests run the game's script classes and frame passes on levels and models the tools build.
target_link_libraries(test_scenario PRIVATE quelm_game)
# The shots' level-end test draws its blast's figure from the effect container.
add_dependencies(test_scenario content_effects)
# The language census reads the HUD's pictures from the HUD container.
add_dependencies(test_scenario content_hud)

# The scenario runner: scenario_run plays a tests/scenario/*.scn script on the game host and compares its output
# with the golden beside it; one CTest (its own process) per script, label "scenario".
file(GLOB scenario_run_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenario/scenario_run*.cpp)
add_library(quelm_scenario_run STATIC ${scenario_run_sources})
target_link_libraries(quelm_scenario_run PUBLIC quelm_game quelm_test_support)
target_include_directories(quelm_scenario_run PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/scenario)
quelm_path_header(quelm_scenario_run QUELM_SOURCE_DIR "${CMAKE_SOURCE_DIR}" QUELM_BINARY_DIR "${CMAKE_BINARY_DIR}")
# test_scenario links the runner's library (its reader's tests) instead of compiling those sources again.
get_target_property(test_scenario_sources test_scenario SOURCES)
list(FILTER test_scenario_sources EXCLUDE REGEX "/scenario_run[^/]*\\.cpp$")
set_property(TARGET test_scenario PROPERTY SOURCES ${test_scenario_sources})
target_link_libraries(test_scenario PRIVATE quelm_scenario_run)
add_executable(scenario_run ${CMAKE_CURRENT_SOURCE_DIR}/scenario/fixtures/scenario_run_main.cpp)
target_link_libraries(scenario_run PRIVATE quelm_scenario_run)
# Scripts on content/levels read the build's containers.
add_dependencies(scenario_run content_levels content_models content_demo content_effects)
set(scenario_home ${CMAKE_CURRENT_BINARY_DIR}/scenario_home)
file(GLOB scenario_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scenario/*.scn)
foreach(scn ${scenario_scripts})
  get_filename_component(name ${scn} NAME_WE)
  add_test(NAME scenario.${name} COMMAND scenario_run ${scn})
  set_tests_properties(scenario.${name} PROPERTIES LABELS scenario TIMEOUT 300
                       ENVIRONMENT "XDG_CONFIG_HOME=${scenario_home}/${name};QUELM_NET_LOOPBACK_ONLY=1")
endforeach()
# The runner's comparison catches one word changed and a number 0.02 off (naming the golden's line), and lets a
# number within 0.01 pass: the pawn scenario against copies of its golden altered so.
set(scenario_alter ${CMAKE_CURRENT_BINARY_DIR}/scenario_alter)
set(scenario_pawn ${CMAKE_CURRENT_SOURCE_DIR}/scenario/pawn_walk)
set(scenario_run_in_alter "mkdir -p ${scenario_alter} && cd ${scenario_alter} && unset UPDATE_GOLDENS && export XDG_CONFIG_HOME=${scenario_alter}/config &&")
quelm_refusal_check(scenario.runner.FailsOnOneWordChanged
  "${scenario_run_in_alter} sed 's/walker state start/walker state stop/' ${scenario_pawn}.golden > word.golden \
&& $<TARGET_FILE:scenario_run> ${scenario_pawn}.scn --golden word.golden 2>&1 >/dev/null"
  1 "word.golden line [0-9]+: wanted .frame 179: walker state stop., got .frame 179: walker state start.")
quelm_refusal_check(scenario.runner.FailsOnANumberOffByTwoHundredths
  "${scenario_run_in_alter} sed 's/runner position 32.000 -0.500 32.900/runner position 32.000 -0.500 32.920/' \
${scenario_pawn}.golden > number.golden && $<TARGET_FILE:scenario_run> ${scenario_pawn}.scn --golden number.golden 2>&1 >/dev/null"
  1 "number.golden line [0-9]+: wanted .frame 10: runner position 32.000 -0.500 32.920., got .frame 10: runner position 32.000 -0.500 32.900.")
quelm_refusal_check(scenario.runner.PassesANumberWithinOneHundredth
  "${scenario_run_in_alter} sed 's/runner position 32.000 -0.500 32.900/runner position 32.000 -0.500 32.905/' \
${scenario_pawn}.golden > close.golden && $<TARGET_FILE:scenario_run> ${scenario_pawn}.scn --golden close.golden 2>&1 >/dev/null \
&& grep -c 32.905 close.golden"
  0 "^1\n")
set_tests_properties(scenario.runner.FailsOnOneWordChanged scenario.runner.FailsOnANumberOffByTwoHundredths
                     scenario.runner.PassesANumberWithinOneHundredth PROPERTIES LABELS scenario TIMEOUT 300)
# A modder's wiring check: the game runs a level for 40 frames; a target list naming an entity that is not there,
# or a mode that does not exist, ends the run with exit 250 and the message naming it. The level is compiled into
# a priority container in the run's own home.
foreach(wiring target mode)
  set(wiring_dir ${CMAKE_CURRENT_BINARY_DIR}/scenario_wiring_${wiring})
  set(wiring_level ${CMAKE_CURRENT_SOURCE_DIR}/scenario/levels/wiring_bad_${wiring}.txt)
  if(wiring STREQUAL "target")
    set(wiring_test TheWiringCheckOfALevelWithABadTargetNameExits250)
    set(wiring_id 0x7451)
    set(wiring_message "CRASH: Entity nowhere nicht gefunden")
  else()
    set(wiring_test TheWiringCheckOfALevelWithABadModeExits250)
    set(wiring_id 0x7452)
    set(wiring_message "CRASH: Trigger-Modus opn unbekannt")
  endif()
  quelm_refusal_check(scenario.quelm.${wiring_test}
    "rm -rf ${wiring_dir} && mkdir -p ${wiring_dir}/home && cd ${wiring_dir} && $<TARGET_FILE:lvlc> ${wiring_level} 'home/!wiring.bit' >/dev/null \
&& XDG_CONFIG_HOME=${wiring_dir}/config SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null $<TARGET_FILE:quelm> --home ${wiring_dir}/home \
--headless --level ${wiring_id} --step 33 --frames 40 2>&1"
    250 "${wiring_message}\n")
  set_tests_properties(scenario.quelm.${wiring_test} PROPERTIES LABELS scenario TIMEOUT 120)
endforeach()
# Save at frame 3, load at frame 5: after the load's frame of time 0, the log from frame 7 on is the log of the run
# without save and load from frame 4 on.
set(save_load ${CMAKE_CURRENT_SOURCE_DIR}/scenario/logic_save_load)
set(save_load_tail "awk -v from=FROM -v shift=SHIFT '{ split($2, f, \":\"); if (f[1] + 0 >= from) { $2 = (f[1] - shift) \":\"; print } }'")
string(REPLACE "FROM" "7" with_tail "${save_load_tail}")
string(REPLACE "SHIFT" "3" with_tail "${with_tail}")
string(REPLACE "FROM" "4" without_tail "${save_load_tail}")
string(REPLACE "SHIFT" "0" without_tail "${without_tail}")
quelm_output_check(scenario.runner.AfterALoadTheLogIsThatOfARunWithout
  "${scenario_run_in_alter} export UPDATE_GOLDENS=1 && $<TARGET_FILE:scenario_run> ${save_load}.scn --golden with.golden >/dev/null 2>&1; \
${with_tail} with.golden > with.tail && $<TARGET_FILE:scenario_run> ${save_load}_without.scn --golden without.golden \
>/dev/null 2>&1; ${without_tail} without.golden > without.tail && test -s with.tail && diff with.tail without.tail && echo same-log"
  "same-log")
set_tests_properties(scenario.runner.AfterALoadTheLogIsThatOfARunWithout PROPERTIES LABELS scenario TIMEOUT 300)
# Effects saved mid-flight (an emitter, a burst, a sprite) go on after the load as in a run without.
set(fx_save_load ${CMAKE_CURRENT_SOURCE_DIR}/scenario/fx_save_load)
quelm_output_check(scenario.runner.EffectsLoadedMidFlightGoOnAsARunWithout
  "${scenario_run_in_alter} export UPDATE_GOLDENS=1 && $<TARGET_FILE:scenario_run> ${fx_save_load}.scn --golden fx_with.golden >/dev/null 2>&1; \
${with_tail} fx_with.golden > fx_with.tail && $<TARGET_FILE:scenario_run> ${fx_save_load}_without.scn --golden fx_without.golden \
>/dev/null 2>&1; ${without_tail} fx_without.golden > fx_without.tail && test -s fx_with.tail && diff fx_with.tail fx_without.tail && echo same-log"
  "same-log")
set_tests_properties(scenario.runner.EffectsLoadedMidFlightGoOnAsARunWithout PROPERTIES LABELS scenario TIMEOUT 300)
# Shots and blasts saved mid-flight (a bouncing shot, a crate on its fuse, a blast with its field) likewise.
set(shot_save_load ${CMAKE_CURRENT_SOURCE_DIR}/scenario/shot_save_load)
string(REPLACE "FROM" "21" shot_with_tail "${save_load_tail}")
string(REPLACE "SHIFT" "3" shot_with_tail "${shot_with_tail}")
string(REPLACE "FROM" "18" shot_without_tail "${save_load_tail}")
string(REPLACE "SHIFT" "0" shot_without_tail "${shot_without_tail}")
quelm_output_check(scenario.runner.ShotsAndBlastsLoadedMidFlightGoOnAsARunWithout
  "${scenario_run_in_alter} export UPDATE_GOLDENS=1 && $<TARGET_FILE:scenario_run> ${shot_save_load}.scn --golden shot_with.golden >/dev/null 2>&1; \
${shot_with_tail} shot_with.golden > shot_with.tail && $<TARGET_FILE:scenario_run> ${shot_save_load}_without.scn \
--golden shot_without.golden >/dev/null 2>&1; ${shot_without_tail} shot_without.golden > shot_without.tail \
&& test -s shot_with.tail && diff shot_with.tail shot_without.tail && echo same-log"
  "same-log")
set_tests_properties(scenario.runner.ShotsAndBlastsLoadedMidFlightGoOnAsARunWithout PROPERTIES LABELS scenario TIMEOUT 300)
# A name the level does not have fails the run naming the script's file and line.
quelm_refusal_check(scenario.runner.AnUnknownNameFailsNamingFileAndLine
  "${scenario_run_in_alter} printf 'level hall.txt\\nframes 5\\n\\nat 2 trigger nosuch def\\n' > unknown_name.scn \
&& $<TARGET_FILE:scenario_run> unknown_name.scn 2>&1"
  1 "^unknown_name.scn:4: no entity or pawn named nosuch\n")
set_tests_properties(scenario.runner.AnUnknownNameFailsNamingFileAndLine PROPERTIES LABELS scenario TIMEOUT 300)
# A spawn the class's init cannot take fails naming the line: an unknown class, too few words for its arguments.
quelm_refusal_check(scenario.runner.ASpawnItsInitCannotTakeFailsNamingTheLine
  "${scenario_run_in_alter} printf 'level fx.txt\\nframes 5\\nat 1 spawn a part_steam2\\nat 2 spawn b aufprall 1 2 3 7\\n' > bad_spawn.scn \
&& $<TARGET_FILE:scenario_run> bad_spawn.scn 2>&1"
  1 "^bad_spawn.scn:4: too few arguments: a number missing\n")
quelm_refusal_check(scenario.runner.ASpawnOfAnUnknownClassFailsNamingTheLine
  "${scenario_run_in_alter} printf 'level fx.txt\\nframes 5\\nat 1 spawn a nosuchclass 1\\n' > no_class.scn \
&& $<TARGET_FILE:scenario_run> no_class.scn 2>&1"
  1 "^no_class.scn:3: no class nosuchclass\n")
set_tests_properties(scenario.runner.ASpawnItsInitCannotTakeFailsNamingTheLine
                     scenario.runner.ASpawnOfAnUnknownClassFailsNamingTheLine PROPERTIES LABELS scenario TIMEOUT 300)

# Fixtures that register a class set of their own and the full host, in one process in turn: the enemy stand-ins
# once took the hostage's class name before the host registered the real one, and the program ended there.
add_test(NAME scenario.OneProcessRunsAFixturesClassSetThenTheHosts
         COMMAND test_scenario --gtest_brief=1 --gtest_filter=MotionPlayerDamage.*:NetRemote.*)
set_tests_properties(scenario.OneProcessRunsAFixturesClassSetThenTheHosts PROPERTIES LABELS scenario TIMEOUT 300
                     ENVIRONMENT QUELM_NET_LOOPBACK_ONLY=1)
