# bitdump checks: the tools build containers, bitdump lists and extracts them the way the game reads them.
add_executable(make_bit_fixture ${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/make_bit.cpp)
target_link_libraries(make_bit_fixture PRIVATE quelm_tools)
set(bitdump_dir ${CMAKE_CURRENT_BINARY_DIR}/bitdump)
set(make_fixture "mkdir -p ${bitdump_dir} && $<TARGET_FILE:make_bit_fixture> ${bitdump_dir}")
set(bitdump $<TARGET_FILE:bitdump>)

add_test(NAME bitdump.ListsTheMergedView
         COMMAND sh -c "${make_fixture} && cd ${bitdump_dir} && ${bitdump} '!prio.bit' main.bit")
set_tests_properties(bitdump.ListsTheMergedView PROPERTIES PASS_REGULAR_EXPRESSION
  "00000020    1    11      1    255       17       10 1999-01-15 23:59:58 [^\n]*/main.bit  text.hello.txt\n00000030    2     9      0    255       19        9 1980-01-00 00:00:00 ![^\n]*/prio.bit  -")

add_test(NAME bitdump.ExtractsUnpackedAndStoredEntries
         COMMAND sh -c "${make_fixture} && cd ${bitdump_dir} && ${bitdump} -x 0x20 main.bit | cmp - entry20.bin && ${bitdump} -r 32 main.bit | cmp - stored20.bin")

add_test(NAME bitdump.ReportsADamagedFile
         COMMAND sh -c "${make_fixture} && cd ${bitdump_dir} && ! ${bitdump} main.bit damaged.bit 2>&1")
set_tests_properties(bitdump.ReportsADamagedFile PROPERTIES PASS_REGULAR_EXPRESSION "damaged.bit: damaged")

# lvlprobe checks: the sample level compiled by lvlc, probed at its hall and the metal block in it.
set(lvlprobe_dir ${CMAKE_CURRENT_BINARY_DIR}/lvlprobe)
set(make_sample "mkdir -p ${lvlprobe_dir} && $<TARGET_FILE:lvlc> ${CMAKE_SOURCE_DIR}/content/levels/sample.txt ${lvlprobe_dir}/sample >/dev/null")
set(lvlprobe "$<TARGET_FILE:lvlprobe> ${lvlprobe_dir}/sample.lev")
add_test(NAME lvlprobe.LeafAndSolids
         COMMAND sh -c "${make_sample} && ${lvlprobe} leaf 128 -64 60 && ${lvlprobe} leaf -5 0 0 && ${lvlprobe} solids 100 -30 100 150 -10 150")
set_tests_properties(lvlprobe.LeafAndSolids PROPERTIES PASS_REGULAR_EXPRESSION "leaf [0-9]+\nleaf -1\nsolids [1-9][0-9]*:")
add_test(NAME lvlprobe.LineHitsTheBlock COMMAND sh -c "${make_sample} && ${lvlprobe} line 100 -20 128 40 0 0")
set_tests_properties(lvlprobe.LineHitsTheBlock PROPERTIES PASS_REGULAR_EXPRESSION "line t=0.3 plane=-1,0,0,112")
add_test(NAME lvlprobe.EllipseStopsAtTheBlock COMMAND sh -c "${make_sample} && ${lvlprobe} ellipse 100 -20 128 1 1 1 40 0 0")
set_tests_properties(lvlprobe.EllipseStopsAtTheBlock PROPERTIES PASS_REGULAR_EXPRESSION "ellipse t=0.275 plane=-1,0,0,112 inside=-2")
add_test(NAME lvlprobe.RejectsABadCommand COMMAND sh -c "${make_sample} && ${lvlprobe} line 1 2 x 4 5 6")
set_tests_properties(lvlprobe.RejectsABadCommand PROPERTIES WILL_FAIL TRUE)
