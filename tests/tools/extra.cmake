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

# cfgdump checks: the engine's readers on small fixtures, names shown from the name table.
set(config_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/tools/fixtures/config)
add_test(NAME cfgdump.PrintsAFlatBankWithNames COMMAND $<TARGET_FILE:cfgdump> ${config_fixtures}/sound.txt)
set_tests_properties(cfgdump.PrintsAFlatBankWithNames PROPERTIES PASS_REGULAR_EXPRESSION "shot\\(0\\) = 3.*step\\(2\\) = 16|step\\(2\\) = 16.*shot\\(0\\) = 3")
add_test(NAME cfgdump.PrintsGroupedBanksAcrossFiles COMMAND $<TARGET_FILE:cfgdump> "${config_fixtures}/*.enemy")
set_tests_properties(cfgdump.PrintsGroupedBanksAcrossFiles PROPERTIES PASS_REGULAR_EXPRESSION "grunt:.*reference boss")
