# Sound tool checks: a container with an ADPCM tone, played by soundplay on OpenAL Soft's null output (2D, 3D,
# queued with loops), and written as a WAV file by samplewav.
add_executable(make_sound_bit ${CMAKE_CURRENT_SOURCE_DIR}/platform/fixtures/make_sound_bit.cpp)
target_link_libraries(make_sound_bit PRIVATE quelm_tools)
set(sound_dir ${CMAKE_CURRENT_BINARY_DIR}/soundtools)
add_test(NAME soundtools.MakeFixtures COMMAND sh -c "mkdir -p ${sound_dir} && $<TARGET_FILE:make_sound_bit> ${sound_dir}")
set_tests_properties(soundtools.MakeFixtures PROPERTIES FIXTURES_SETUP sound_fixtures)
set(make_sound "cd ${sound_dir}")
set(soundplay $<TARGET_FILE:soundplay>)

add_test(NAME soundplay.PlaysAnAdpcmTone2d3dAndQueued
         COMMAND sh -c "${make_sound} && ${soundplay} -limit 5000 0x5A0001 sounds.bit && ${soundplay} -3d 3,0,4 -limit 5000 0x5A0001 sounds.bit && ${soundplay} -queue 2 -limit 5000 0x5A0001 sounds.bit")
set_tests_properties(soundplay.PlaysAnAdpcmTone2d3dAndQueued PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null"
  PASS_REGULAR_EXPRESSION "played \\(2d\\)[^\n]*\n[^\n]*played \\(3d\\)[^\n]*\n[^\n]*played \\(queued\\)")

add_test(NAME soundplay.RefusesAMissingEntry COMMAND sh -c "${make_sound} && ! ${soundplay} 0x5A0009 sounds.bit")
set_tests_properties(soundplay.RefusesAMissingEntry PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")

add_test(NAME samplewav.WritesTheDecodedSamples
         COMMAND sh -c "${make_sound} && $<TARGET_FILE:samplewav> 0x5A0001 tone.wav sounds.bit && $<TARGET_FILE:samplewav> 0x5A0002 noise.wav sounds.bit && od -A d -t u4 -j 40 -N 4 tone.wav && od -A d -t u4 -j 40 -N 4 noise.wav && head -c 4 tone.wav")
set_tests_properties(samplewav.WritesTheDecodedSamples PROPERTIES
  PASS_REGULAR_EXPRESSION "0000040 +11024\n[^\n]*\n0000040 +1102\n[^\n]*\nRIFF")
# cdplay plays the shortest demo track through OpenAL's null output and must see it end.
add_test(NAME cdplay.PlaysATrackToItsEndHeadless COMMAND cdplay ${CMAKE_BINARY_DIR}/music 5)
set_tests_properties(cdplay.PlaysATrackToItsEndHeadless PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 60
                     PASS_REGULAR_EXPRESSION "playing 5:00:00:[0-9][0-9]\n.*stopped 5:")
set_tests_properties(soundplay.PlaysAnAdpcmTone2d3dAndQueued PROPERTIES FIXTURES_REQUIRED sound_fixtures)
set_tests_properties(soundplay.RefusesAMissingEntry PROPERTIES FIXTURES_REQUIRED sound_fixtures)
set_tests_properties(samplewav.WritesTheDecodedSamples PROPERTIES FIXTURES_REQUIRED sound_fixtures)
# The real backends (SDL2 input, OpenAL Soft, Ogg Vorbis) are tested here beside the headless ones.
target_link_libraries(test_platform PRIVATE quelm_platform_real quelm_tools_music)
# netprobe hosts, lists and joins on 127.0.0.1, each run bounded by --seconds.
add_test(NAME netprobe.HostsListsAndCarriesAJoinersMessage
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/platform/fixtures/netprobe_check.sh $<TARGET_FILE:netprobe>)
set_tests_properties(netprobe.HostsListsAndCarriesAJoinersMessage PROPERTIES ENVIRONMENT "QUELM_NET_LOOPBACK_ONLY=1"
                     TIMEOUT 60 PASS_REGULAR_EXPRESSION "netprobe ok")
