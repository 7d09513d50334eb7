# The documents a reader follows: every link, named path and tool resolves (support/docs_check.sh), and the checker
# itself names each kind of broken reference in a planted tree.
add_test(NAME docs.EveryLinkScriptAndToolTheDocumentsNameExists
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/docs_check.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(docs.EveryLinkScriptAndToolTheDocumentsNameExists PROPERTIES LABELS docs
  PASS_REGULAR_EXPRESSION "references checked, none broken")
add_test(NAME docs.CheckerReportsEachBrokenReference COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/docs_check_planted.sh)
set_tests_properties(docs.CheckerReportsEachBrokenReference PROPERTIES LABELS docs PASS_REGULAR_EXPRESSION
  "docs/gone.md leads nowhere\n.*scripts/missing.sh does not exist\n.*tool ghost is not described\n.*tool phantom is not built.*exit-code-1")

# Checks of the test scripts themselves: a program that hangs (support/hung_program.sh: no window, no held frame,
# deaf to SIGTERM) must make the X-screen scripts' waits give up well before the test's time-out, saying what they
# waited for, the display's windows, that the program still runs with its threads, and its last lines.
if(NOT XVFB_RUN)
  return()
endif()
set(quelm_hang_program ${CMAKE_CURRENT_SOURCE_DIR}/support/hung_program.sh)
set(quelm_hang_report "gave up waiting for ([^\n]*) after [0-9]+ s\n.*its windows:\n.*the game's last lines:\nhung_program: started.*the game still runs.*its threads")
set(quelm_hang_waits
  TheWindowWait "game/xscreen_check.sh ${quelm_hang_program}"
  TheHeldFrameWait "game/xscreen_hold_check.sh $<TARGET_FILE:tgadiff> none.tga ${quelm_hang_program} --frames 10")
while(quelm_hang_waits)
  list(POP_FRONT quelm_hang_waits wait script)
  separate_arguments(script)
  list(POP_FRONT script script_file)
  add_test(NAME checks.APlantedHangEndsBeforeTheTimeOutWithWhatItSaw.${wait}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 640x480x24" sh ${CMAKE_CURRENT_SOURCE_DIR}/${script_file} ${script})
  # The time-out CTest would apply is 90 s; the script is told 30, so it must end by itself well before.
  set_tests_properties(checks.APlantedHangEndsBeforeTheTimeOutWithWhatItSaw.${wait} PROPERTIES TIMEOUT 90
    LABELS checks PASS_REGULAR_EXPRESSION "${quelm_hang_report}" ENVIRONMENT "QUELM_TEST_TIMEOUT=30")
endwhile()
