# cdplay plays the shortest demo track through OpenAL's null output and must see it end.
add_test(NAME cdplay.PlaysATrackToItsEndHeadless COMMAND cdplay ${CMAKE_BINARY_DIR}/music 5)
set_tests_properties(cdplay.PlaysATrackToItsEndHeadless PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null" TIMEOUT 60
                     PASS_REGULAR_EXPRESSION "playing 5:00:01:[0-9][0-9]\n.*stopped 5:")
