# bitdump checks: the tools build containers, bitdump lists and extracts them the way the game reads them.
add_executable(make_bit_fixture ${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/make_bit.cpp)
target_link_libraries(make_bit_fixture PRIVATE quelm_tools)
# The content checks of test_tools read the built level, model, demo and game containers.
add_dependencies(test_tools content_demo content_levels content_models content_game content_effects content_menu)
set(bitdump_dir ${CMAKE_CURRENT_BINARY_DIR}/bitdump)
set(bitdump $<TARGET_FILE:bitdump>)
# The fixtures are made once, before the checks that read them (the checks may run in parallel).
add_test(NAME bitdump.MakeFixtures COMMAND sh -c "mkdir -p ${bitdump_dir} && $<TARGET_FILE:make_bit_fixture> ${bitdump_dir}")
set_tests_properties(bitdump.MakeFixtures PROPERTIES FIXTURES_SETUP bitdump_fixtures)

quelm_output_check(bitdump.ListsTheMergedView "cd ${bitdump_dir} && ${bitdump} '!prio.bit' main.bit"
  "00000020    1    11      1    255       17       10 1999-01-15 23:59:58 [^\n]*/main.bit  text.hello.txt\n00000030    2     9      0    255       19        9 1980-01-00 00:00:00 ![^\n]*/prio.bit  -")

add_test(NAME bitdump.ExtractsUnpackedAndStoredEntries
         COMMAND sh -c "cd ${bitdump_dir} && ${bitdump} -x 0x20 main.bit | cmp - entry20.bin && ${bitdump} -r 32 main.bit | cmp - stored20.bin")

quelm_refusal_check(bitdump.ReportsADamagedFile "cd ${bitdump_dir} && ${bitdump} main.bit damaged.bit 2>&1" 1
  "damaged.bit: damaged")

# cfgdump checks: the engine's readers on small fixtures, names shown from the name table.
set(config_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/config)
quelm_output_check(cfgdump.PrintsAFlatBankWithNames "$<TARGET_FILE:cfgdump> ${config_fixtures}/sound.txt"
  "shot\\(0\\) = 3.*step\\(2\\) = 16|step\\(2\\) = 16.*shot\\(0\\) = 3")
quelm_output_check(cfgdump.PrintsGroupedBanksAcrossFiles "$<TARGET_FILE:cfgdump> '${config_fixtures}/*.enemy'"
  "grunt:.*reference boss")
# bitmake checks: one manifest built in both forms lists and extracts the same; builds are reproducible;
# bad manifests are reported with their line.
set(bitmake_dir ${CMAKE_CURRENT_BINARY_DIR}/bitmake)
set(bitmake $<TARGET_FILE:bitmake>)
set(demo_manifest ${CMAKE_SOURCE_DIR}/content/demo/demo.manifest)
# Each check works in its own folder, so CTest may run them side by side.
set(make_tone "$<TARGET_FILE:wavtone> tone.wav 8000 300 50 16")
set(strip_path "sed 's| /[^ ]*[.]bit | |'")

add_test(NAME bitmake.ReleaseAndDevelopmentFormsHoldTheSameEntries
         COMMAND sh -c "mkdir -p ${bitmake_dir}/forms && cd ${bitmake_dir}/forms && ${make_tone} && \
${bitmake} --stamp 946684800 -I . -o rel.bit ${demo_manifest} && \
${bitmake} --dev --stamp 946684800 -I . -o dev.bit ${demo_manifest} && \
${bitdump} rel.bit | ${strip_path} > rel.txt && ${bitdump} dev.bit | ${strip_path} > dev.txt && \
cmp rel.txt dev.txt && test $(wc -l < rel.txt) = 10 && \
for id in 0x10001 0x10002 0x10003 0x10004 0x10005 0x10006 0x10007 0xffff0300 0xffff0400; do \
${bitdump} -x $id rel.bit > rel.x && ${bitdump} -x $id dev.bit > dev.x && cmp rel.x dev.x || exit 1; done")

add_test(NAME bitmake.TwoRunsWriteIdenticalFiles
         COMMAND sh -c "mkdir -p ${bitmake_dir}/repro && cd ${bitmake_dir}/repro && ${make_tone} && export SOURCE_DATE_EPOCH=1000000000 && \
${bitmake} --release --window 300 -I . -o a.bit ${demo_manifest} && ${bitmake} --dev -I . -o a.dev ${demo_manifest} && \
sleep 2 && \
${bitmake} --release --window 300 -I . -o b.bit ${demo_manifest} && ${bitmake} --dev -I . -o b.dev ${demo_manifest} && \
cmp a.bit b.bit && cmp a.dev b.dev")

quelm_output_check(bitmake.ReportsABadManifestLine "mkdir -p ${bitmake_dir} && cd ${bitmake_dir} && rm -f bad.bit && \
printf '; comment\\n1 - - - auto one.txt carve one.txt\\n' > bad.manifest && \
{ ${bitmake} -o bad.bit bad.manifest 2>&1; test $? = 1; } && test ! -e bad.bit"
  "bad.manifest:2: unknown maker 'carve'")

quelm_output_check(content.TheDemoContainerIsBuiltBesideTheProgram "${bitdump} ${CMAKE_BINARY_DIR}/bit/demo.bit"
  "00010001    4    12 [^\n]*demo.wall.pgm\n00010002    0     2 [^\n]*\n00010003    2     9 [^\n]*\n00010004    2     9 [^\n]*\n\
00010005    1     5 [^\n]*\n00010006    1     6 [^\n]*\n00010007    8    16 [^\n]*\nffff0300    5    13 [^\n]*\nffff0400    1     0 ")

# The level and model containers of the content build pass the engine's checks (the demo level and the range).
quelm_output_check(content.TheLevelContainerPassesTheLevelChecks
  "$<TARGET_FILE:lvlinfo> --check --level 10 ${CMAKE_BINARY_DIR}/bit/levels.bit && \
$<TARGET_FILE:lvlinfo> --check --level 12 ${CMAKE_BINARY_DIR}/bit/levels.bit"
  "level #00000010.*\ncheck: ok\nlevel #00000012.*\ncheck: ok")
# The network arenas (levels 80 to 82) pass them too.
quelm_output_check(content.TheArenasPassTheLevelChecks
  "for l in 50 51 52; do $<TARGET_FILE:lvlinfo> --check --level $l ${CMAKE_BINARY_DIR}/bit/levels.bit || exit 1; done"
  "level #00000050.*\ncheck: ok\nlevel #00000051.*\ncheck: ok\nlevel #00000052.*\ncheck: ok")
quelm_output_check(content.TheModelContainerHoldsTheMeshesAndTheFigure
  "$<TARGET_FILE:mdlinfo> ${CMAKE_BINARY_DIR}/bit/models.bit"
  "00050001 obj3: [^\n]*2 levels of detail.*00050012 obj3: .*00050100 spr3: [^\n]*3 meshes")

# bitmake makes an ADPCM tone entry without a WAV file; it decodes to a WAV and plays 2D, 3D and queued on
# the null device.
quelm_output_check(bitmake.MakesAnAdpcmToneThatPlays "mkdir -p ${bitmake_dir}/adpcm && cd ${bitmake_dir}/adpcm && \
printf '0x20 - - - 0 beep sample tone rate=8000 hz=500 ms=120 format=1\\n' > tone.manifest && \
${bitmake} -o tone.bit tone.manifest && ${bitdump} -x 0x20 tone.bit | od -An -tu1 -j12 -N7 && \
$<TARGET_FILE:samplewav> 0x20 tone.wav tone.bit && test $(wc -c < tone.wav) = $((44 + 2 * 960)) && \
export ALSOFT_DRIVERS=null && $<TARGET_FILE:soundplay> 0x20 tone.bit && \
$<TARGET_FILE:soundplay> -3d 1,0,0 0x20 tone.bit && $<TARGET_FILE:soundplay> -queue 1 0x20 tone.bit"
  " 64  31   1 192   3   0   0\n.*played \\(2d\\).*played \\(3d\\).*played \\(queue")

# The editor-tool batch build through bitmake, with the test converter library beside a copy of bitmake.
quelm_output_check(bitmake.EditorBatchBuildListsAndWritesEntries "rm -rf ${bitmake_dir}/editor && mkdir -p ${bitmake_dir}/editor && cd ${bitmake_dir}/editor && \
cp ${bitmake} $<TARGET_FILE:qv7r_converter_plain> . && \
printf '#out.bit 100-1ff\\nTEXT src.txt 1\\n' > lev1bits.txt && printf '100 hello\\n101 world\\n' > src.txt && \
./bitmake --editor lev1bits.txt --pack 2>/dev/null && ${bitdump} out.bit"
  "00000100 TEXT src.txt\n00000101 TEXT src.txt\n.*00000100    1    11      0    255 [^\n]*src.txt\n00000101 ")
# lvlprobe checks: the sample level compiled by lvlc, probed at its hall and the metal block in it.
set(lvlprobe_dir ${CMAKE_CURRENT_BINARY_DIR}/lvlprobe)
add_test(NAME lvlprobe.CompileSample COMMAND sh -c "mkdir -p ${lvlprobe_dir} && $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt ${lvlprobe_dir}/sample.bit >/dev/null")
set_tests_properties(lvlprobe.CompileSample PROPERTIES FIXTURES_SETUP lvlprobe_sample)
set(lvlprobe "$<TARGET_FILE:lvlprobe> ${lvlprobe_dir}/sample.bit")
quelm_output_check(lvlprobe.LeafAndSolids
  "${lvlprobe} leaf 128 -64 60 && ${lvlprobe} leaf -5000 0 0 && ${lvlprobe} solids 100 -30 100 150 -10 150"
  "leaf [0-9]+\nleaf -1\nsolids [1-9][0-9]*:")
quelm_output_check(lvlprobe.LineHitsTheBlock "${lvlprobe} line 100 -20 128 40 0 0" "line t=0.3 plane=-1,0,0,112")
quelm_output_check(lvlprobe.FaceInFrontOfTheBlock "${lvlprobe} face 111.5 -20 128 && ${lvlprobe} face -5000 0 0"
  "face solid=[0-9]+ face=[0-9]+ normal=-1,0,0 hit=112.004,-20,128\nface none")
quelm_output_check(lvlprobe.SplitTheBlockFace "${lvlprobe} split 100 -20 128 40 0 0 30 7"
  "split solid=[0-9]+ fragments=(29|30) area=1024")
quelm_output_check(lvlprobe.EllipseStopsAtTheBlock "${lvlprobe} ellipse 100 -20 128 1 1 1 40 0 0"
  "ellipse t=0.275 plane=-1,0,0,112 inside=-2")
quelm_output_check(lvlprobe.NavListsPointsAndEdges "${lvlprobe} nav"
  "point 0 key=0x00000001 flags=0x00000000 pos=64,-48,128 edges=2\n  edge 0 -> 1 width=0 flags=0x00000000\n  edge 1 -> 7")
quelm_output_check(lvlprobe.NavPathBetweenNamedPoints
  "${lvlprobe} nav path hall_mid pool_edge && ${lvlprobe} nav path hall_mid pool_edge --width 1 --nearest"
  "path 3: 0/0 1/1 2/-1 cost=134262\npath none")
quelm_output_check(lvlprobe.NavNearAPosition "${lvlprobe} nav near 66 -48 130 100" "cell 0\nwithin 100: 0 14 16 15 18 6 10 17")
quelm_refusal_check(lvlprobe.NavRejectsAnUnknownPoint "${lvlprobe} nav path hall_mid nowhere 2>&1" 2 "usage: lvlprobe")
quelm_refusal_check(lvlprobe.RejectsABadCommand "${lvlprobe} line 1 2 x 4 5 6 2>&1" 2 "usage: lvlprobe")
set_tests_properties(bitdump.ListsTheMergedView PROPERTIES FIXTURES_REQUIRED bitdump_fixtures)
set_tests_properties(bitdump.ExtractsUnpackedAndStoredEntries PROPERTIES FIXTURES_REQUIRED bitdump_fixtures)
set_tests_properties(bitdump.ReportsADamagedFile PROPERTIES FIXTURES_REQUIRED bitdump_fixtures)
set_tests_properties(lvlprobe.LeafAndSolids PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
set_tests_properties(lvlprobe.LineHitsTheBlock PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
set_tests_properties(lvlprobe.EllipseStopsAtTheBlock PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
set_tests_properties(lvlprobe.RejectsABadCommand PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
set_tests_properties(lvlprobe.FaceInFrontOfTheBlock lvlprobe.SplitTheBlockFace PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
set_tests_properties(lvlprobe.NavListsPointsAndEdges lvlprobe.NavPathBetweenNamedPoints lvlprobe.NavNearAPosition
  lvlprobe.NavRejectsAnUnknownPoint PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)

# imgbit and fontbake: the image and font makers from the command line, read back by bitdump.
set(makers_dir ${CMAKE_CURRENT_BINARY_DIR}/makers)
quelm_output_check(imgbit.MakesAnImageOfNearestColoursWithMagentaTransparent "mkdir -p ${makers_dir}/imgbit && cd ${makers_dir}/imgbit && \
awk 'BEGIN { print \"P3 256 1 255\"; for (i = 0; i < 256; i++) print i, i, i }' > grey.ppm && \
printf 'P3 3 1 255\\n255 0 255 40 40 40 200 201 199\\n' > pic.ppm && \
$<TARGET_FILE:imgbit> 0x44 pic.ppm,grey.ppm pic.bit && ${bitdump} pic.bit && ${bitdump} -x 0x44 pic.bit | od -An -tu1 -j36"
  "00000044    0     2 [^\n]* pic.ppm\n +0  40 200\n")
quelm_output_check(imgbit.ReportsAMissingPalette "mkdir -p ${makers_dir}/imgbit2 && cd ${makers_dir}/imgbit2 && rm -f out.bit && \
printf 'P3 1 1 255\\n1 2 3\\n' > pic.ppm && { $<TARGET_FILE:imgbit> 1 pic.ppm out.bit 2>&1; test $? = 1; } && test ! -e out.bit"
  "^imgbit: pic.ppm: a true-colour picture needs a palette PPM")
quelm_output_check(fontbake.BakesTheDemoGlyphsAndTheScaled4x8Glyphs "mkdir -p ${makers_dir}/fontbake && cd ${makers_dir}/fontbake && \
$<TARGET_FILE:fontbake> 0x30 ${CMAKE_SOURCE_DIR}/content/demo/demo.glyphs demo.bit height=8 && \
$<TARGET_FILE:fontbake> 0x31 4x8 big.bit kind=8 scale=3 && ${bitdump} demo.bit big.bit"
  "00000030    1     6 [^\n]* demo.glyphs\n00000031    8    16 [^\n]* 4x8")

# preloadlist walks the demo level: the level first, its textures handed to the driver, its lightmaps made.
quelm_output_check(preloadlist.WalksTheDemoLevel
  "$<TARGET_FILE:preloadlist> ${CMAKE_BINARY_DIR}/bit/levels.bit ${CMAKE_BINARY_DIR}/bit/demo.bit 0x10"
  "^   0 00000010  10 levels.sample.txt\n   1 00010001   4 demo.wall.pgm driver\n.*c0010000   4 - driver\n")
quelm_output_check(preloadlist.WalksTheDemoFigure "$<TARGET_FILE:preloadlist> ${CMAKE_BINARY_DIR}/bit/models.bit 0x50100"
  "^   0 00050100   7 models.sample.txt\n   1 00050010   9 [^\n]*\n   2 00050011   9 [^\n]*\n   3 00050012   9 ")
# With "stat" in GLOPTIONS, the statistics log is written below the working folder at exit.
set(preload_stat_dir ${CMAKE_CURRENT_BINARY_DIR}/preloadstat)
quelm_output_check(preloadlist.WritesTheStatisticsLogAtExit
  "rm -rf ${preload_stat_dir} && mkdir -p ${preload_stat_dir} && cd ${preload_stat_dir} && \
GLOPTIONS=stat $<TARGET_FILE:preloadlist> ${CMAKE_BINARY_DIR}/bit/models.bit 0x50100 > /dev/null && cat stat/*/*.log"
  "^Gamelib stats\n=============\n\nEXE:  [^\n]*preloadlist\nUser: [^\n]*\n\n[0-9]+ frames, .*Bitload \\(byte\\) +[0-9]+ \\(max/frame\\).*Memory usage +[0-9]+ \\(max/frame\\)")
add_test(NAME preloadlist.WritesNoLogWithoutStat
         COMMAND sh -c "rm -rf ${preload_stat_dir}-off && mkdir -p ${preload_stat_dir}-off && cd ${preload_stat_dir}-off && \
GLOPTIONS=nosound $<TARGET_FILE:preloadlist> ${CMAKE_BINARY_DIR}/bit/models.bit 0x50100 > /dev/null && test ! -e stat")
# The tools behave alike: an unknown option is a usage error (exit 2, the usage line), bad input one line
# "tool: what" (exit 1).
set(alike_dir ${CMAKE_CURRENT_BINARY_DIR}/alike)
quelm_refusal_check(bitdump.HelpPrintsTheUsage "${bitdump} --help 2>&1" 2 "usage: bitdump")
quelm_refusal_check(lvlinfo.AnUnknownOptionIsNotAFileName "$<TARGET_FILE:lvlinfo> --bogus 2>&1" 2 "usage: lvlinfo")
quelm_refusal_check(mdlinfo.AnUnknownOptionIsNotAFileName "$<TARGET_FILE:mdlinfo> --bogus x.bit 2>&1" 2
  "usage: mdlinfo")
quelm_refusal_check(regdump.AnUnknownOptionIsNotAFolder "$<TARGET_FILE:regdump> --bogus 2>&1" 2 "usage: ")
quelm_refusal_check(cdplay.ATrackWithTrailingLettersIsRefused "$<TARGET_FILE:cdplay> ${CMAKE_BINARY_DIR}/music 2abc 2>&1"
  2 "usage: ")
quelm_refusal_check(mdlinfo.AContainerWithoutModelsSaysSo "$<TARGET_FILE:mdlinfo> ${CMAKE_BINARY_DIR}/bit/demo.bit 2>&1"
  1 "mdlinfo: [^\n]*demo.bit holds no models")
quelm_refusal_check(cfgdump.AMissingFileIsOneLineNamingTheTool "$<TARGET_FILE:cfgdump> ${alike_dir}/missing.txt 2>&1" 1
  "^cfgdump: Config-Datei [^\n]*missing.txt nicht gefunden\n")
set_tests_properties(cfgdump.AMissingFileIsOneLineNamingTheTool PROPERTIES FAIL_REGULAR_EXPRESSION "CRASH")
quelm_refusal_check(bitmake.AnUnknownKeyValueOptionNamesItsLine "mkdir -p ${alike_dir} && cd ${alike_dir} && \
printf '; comment\\n0x20 - - - auto beep sample tone rate=8000 ms=10 scal=2\\n' > scal.manifest && \
${bitmake} -o scal.bit scal.manifest 2>&1" 1 "scal.manifest:2: unknown option 'scal'")
# motiontrace: a body dropped in the sample level's hall lands on its floor (y = -8) and stays there.
quelm_output_check(motiontrace.BodyLandsOnTheHallFloor
  "$<TARGET_FILE:motiontrace> ${lvlprobe_dir}/sample.bit 0.5 1 0.5 60 -8.5 60 0 0 0 400 | tail -n 1"
  "frame 399 pos 60.000,-8.00[0-9],60.000 vel 0.000,0.[0-9]+,0.000 contact [01] airborne 0")
set_tests_properties(motiontrace.BodyLandsOnTheHallFloor PROPERTIES FIXTURES_REQUIRED lvlprobe_sample)
quelm_refusal_check(motiontrace.RejectsBadArguments "$<TARGET_FILE:motiontrace> x.bit 1 2 2>&1" 2 "usage: motiontrace")
# The content build's cut-scene container: the door scene through the engine's validation, its first footstep
# in frame 3 (0.1 s), its channels at 1.25 s (rounded to 0.01) where the description puts them: the camera 3/8
# of its way, door1 halfway up, the figure at z 95.
quelm_output_check(content.TheCutsceneContainerHoldsTheDoorScene
  "$<TARGET_FILE:cutinfo> 0x70001 ${CMAKE_BINARY_DIR}/bit/cutscenes.bit | grep -E '^level|^frame 3:' && \
$<TARGET_FILE:cutinfo> --at 1.25 0x70001 ${CMAKE_BINARY_DIR}/bit/cutscenes.bit | \
awk '{ printf \"%s %s\", $1, $2; for (i = 3; i <= 11; i++) printf \" %.2f\", $i; print \"\" }'"
  "level #00000010, frames 121, objects 5, ids 1\nframe 3: [^\n]*\\[3\\] sound\nobject 0: 128.75 -64.00 115.6[0-9] 0.00 0.00 0.00 0.00 -85.8[0-9] 0.00\n\
object 1: 256.00 -96.00 128.00 [^\n]*\nobject 2: 200.00 -8.00 95.00 ")

# cutplay on the door scene in a 320 x 240 window under Xvfb with a fixed step of 33 ms: the scene runs to its
# end (exit 0) and the picture presented at pass 60 (door1 halfway up, the figure in front of it) matches the
# driver's golden: the software drivers exactly (KRX through the containers' colour lookup), OpenGL on Mesa within 2
# per channel for all but 0.5 % of the pixels. UPDATE_GOLDENS=1 rewrites the goldens.
quelm_refusal_check(cutplay.ABadStepIsAUsageError "$<TARGET_FILE:cutplay> --step 0 0x70001 x.bit 2>&1" 2
  "usage: cutplay")
if(XVFB_RUN)
  set(cutplay_containers "${CMAKE_BINARY_DIR}/bit/cutscenes.bit ${CMAKE_BINARY_DIR}/bit/levels.bit \
${CMAKE_BINARY_DIR}/bit/models.bit ${CMAKE_BINARY_DIR}/bit/demo.bit")
  set(cutplay_golden ${CMAKE_CURRENT_SOURCE_DIR}/tools/golden)
  foreach(cutplay_case "OpenGl;display/OpenGL;gl;-t 2 -f 0.005" "Krz;KRZ;krz;-t 0" "Krx;KRX;krx;-t 0")
    list(GET cutplay_case 0 label)
    list(GET cutplay_case 1 driver)
    list(GET cutplay_case 2 lower)
    list(GET cutplay_case 3 tolerance)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/cutplay-${lower})
    set(golden ${cutplay_golden}/cutplay_door_${lower}_320x240.tga)
    add_test(NAME gl.cutplay.DoorSceneOn${label}RunsToItsEndAndMatchesTheGolden
             COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh -c "rm -rf ${dir} && mkdir -p ${dir} && cd ${dir} && \
$<TARGET_FILE:cutplay> --driver ${driver} --window 320x240 --step 33 --shot 60 shot.tga 0x70001 ${cutplay_containers} && \
if [ -n \"$UPDATE_GOLDENS\" ]; then mkdir -p ${cutplay_golden} && cp shot.tga ${golden}; fi && \
$<TARGET_FILE:tgadiff> ${tolerance} ${golden} shot.tga diff.tga && echo check-ran-to-its-end")
    set_tests_properties(gl.cutplay.DoorSceneOn${label}RunsToItsEndAndMatchesTheGolden PROPERTIES
      PASS_REGULAR_EXPRESSION "shot shot.tga at pass 60, frame 59\nscene 0x70001 complete after 123 passes\n.*check-ran-to-its-end"
      LABELS gl TIMEOUT 120 ENVIRONMENT
      "LIBGL_ALWAYS_SOFTWARE=1;ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
  endforeach()
  # A quit request (SIGTERM, which SDL turns into one) once the scene plays in real time breaks it off: exit 1.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/cutplay-quit)
  add_test(NAME gl.cutplay.AQuitRequestBreaksTheSceneOff
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh -c "rm -rf ${dir} && mkdir -p ${dir} && cd ${dir} && \
{ $<TARGET_FILE:cutplay> --driver KRZ --window 320x240 0x70001 ${cutplay_containers} > out.txt & } && pid=$! && \
until grep -q '^playing' out.txt || ! kill -0 $pid 2>/dev/null; do sleep 0.05; done && kill -TERM $pid; wait $pid; echo exit-$?; cat out.txt")
  set_tests_properties(gl.cutplay.AQuitRequestBreaksTheSceneOff PROPERTIES
    PASS_REGULAR_EXPRESSION "exit-1\nplaying scene 0x70001 on KRZ\nscene 0x70001 aborted after [0-9]+ passes"
    LABELS gl TIMEOUT 120
    ENVIRONMENT "ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
  # A scene the containers lack: the player's fallback screen for 5 s of stepped time, reported as complete.
  add_test(NAME gl.cutplay.AMissingSceneShowsTheFallbackScreenAndCountsAsComplete
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" $<TARGET_FILE:cutplay> --driver KRZ --window 320x240
                   --step 100 0x70777 ${CMAKE_BINARY_DIR}/bit/cutscenes.bit)
  set_tests_properties(gl.cutplay.AMissingSceneShowsTheFallbackScreenAndCountsAsComplete PROPERTIES
    PASS_REGULAR_EXPRESSION "scene 0x70777 complete after 5[01] passes" LABELS gl TIMEOUT 120
    ENVIRONMENT "ALSOFT_DRIVERS=null;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
endif()
# tgadiff's checks on one image: its size and the share of pixels that are not black (the log window's golden:
# 18226 of its 307200 pixels lit, about 5.9 %).
set(tgadiff_golden ${CMAKE_SOURCE_DIR}/tests/game/golden/logwindow_640x480_32.tga)
quelm_refusal_check(tgadiff.RefusesAnImageOfAnotherSize "$<TARGET_FILE:tgadiff> -s 1920x1080 ${tgadiff_golden}" 1
  "size 640x480, not 1920x1080")
quelm_refusal_check(tgadiff.RefusesAnImageLitInTooFewPixels "$<TARGET_FILE:tgadiff> -b 0.06 ${tgadiff_golden}" 1
  "18226 of 307200 pixels not black")
quelm_refusal_check(tgadiff.PassesAnImageOfTheSizeLitEnough "$<TARGET_FILE:tgadiff> -s 640x480 -b 0.05 ${tgadiff_golden}" 0
  "18226 of 307200 pixels not black")
# The tools at their edges (a folder for a file, damaged or foreign input, options taken for files, a binary
# entry to a terminal): one table of tool, input, exit code and message.
add_test(NAME tools.EdgesGiveOneLineAndTheReadmeExitCodes
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/tool_edges.sh ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/tool_edges)
set_tests_properties(tools.EdgesGiveOneLineAndTheReadmeExitCodes PROPERTIES TIMEOUT 120 PASS_REGULAR_EXPRESSION "tool edges ok")
# The demo level as its text describes it: from inside the misty room and the pool a fog pass blends the medium's
# colour (0.6,0.6,0.65 and 0.1,0.3,0.5) over the walls; facing the mirror the reflected room is drawn and the
# glass is not (it would cover the reflection).
set(scene "$<TARGET_FILE:scenedraw> '${CMAKE_BINARY_DIR}/bit/*.bit' --level 0x10 --log")
quelm_output_check(content.TheDemoLevelHasFogInItsMediaAndAReflectionInItsMirror
  "${scene} --eye 128,-48,-128 | grep -c '^Draw .*,[0-9a-f][0-9a-f]9999a6,' ; \
${scene} --eye 640,-48,128 | grep -c '^Draw .*,[0-9a-f][0-9a-f]1a4d80,' ; \
${scene} --eye 128,-48,400 --angles 0,0,0 | grep -E -c 'block 2 rect .* mirrors 1|00013003'"
  "^[1-9][0-9]*\n[1-9][0-9]*\n1\n")
# enemyinfo and crcname: the demo's definitions pass the check; each kind of bad definition is named; a word
# crcname makes is read by the bank as the key of its number.
quelm_output_check(enemyinfo.TheDemoDefinitionsPassTheCheck
  "$<TARGET_FILE:enemyinfo> --check '${CMAKE_SOURCE_DIR}/content/game/*.enemy' >/dev/null && \
$<TARGET_FILE:enemyinfo> --check '${CMAKE_SOURCE_DIR}/content/game/*.enemy' demo_guard"
  "demo_guard: chain demo_guard -> bishop_base\n  class \"bishop\" -> e_bishop, model 0xA000F002")
quelm_refusal_check(enemyinfo.CheckNamesEachBadDefinition
  "mkdir -p ${CMAKE_CURRENT_BINARY_DIR}/enemyinfo && cd ${CMAKE_CURRENT_BINARY_DIR}/enemyinfo && \
($<TARGET_FILE:enemyinfo> --check '${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/enemies/*.enemy' 2>err.txt >/dev/null; \
c=$?; sort err.txt; exit $c)" 1
  "enemyinfo: bare: class is a reference \\(write it in quotes\\)
enemyinfo: blind: no view keys \\(viewHor, viewVert\\)
enemyinfo: capital: unknown class 'Bishop'
enemyinfo: ping: baseType loops \\(ping -> pong -> ping\\)
enemyinfo: pong: baseType loops \\(pong -> ping -> pong\\)
")
set(crcname_dir ${CMAKE_CURRENT_BINARY_DIR}/crcname)
quelm_output_check(crcname.AWordReadByTheBankGivesItsNumber
  "mkdir -p ${crcname_dir} && cd ${crcname_dir} && w=$($<TARGET_FILE:crcname> AB07966C aim_) && \
printf 'g:\\n class = \"bishop\"\\n %s = 0.25\\n' \"$w\" > crc.enemy && $<TARGET_FILE:enemyinfo> crc.enemy g"
  "aim_[^ ]* \\(aimError\\) = 0.25")
