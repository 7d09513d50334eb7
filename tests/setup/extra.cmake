# Installer tests: the installer library, and checks of the setupinf tool and the setup program on fixtures.
target_link_libraries(test_setup PRIVATE quelm_setup)
set(setup_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/setup/fixtures)

add_test(NAME setupinf.DumpsAScrambledCopyLikeItsPlainText
         COMMAND sh -c "$<TARGET_FILE:setupinf> dump ${setup_fixtures}/crlf/setup.inf > ${CMAKE_CURRENT_BINARY_DIR}/plain.dump && \
$<TARGET_FILE:setupinf> dump ${setup_fixtures}/scrambled/setup.inf | cmp - ${CMAKE_CURRENT_BINARY_DIR}/plain.dump && \
grep -q 'Welcome to the demo' ${CMAKE_CURRENT_BINARY_DIR}/plain.dump")

add_test(NAME setup.RunsAScriptOffItsEndWithATrace
         COMMAND sh -c "$<TARGET_FILE:setup> --source ${setup_fixtures}/crlf --trace --unattended /dev/null 2>&1; echo exit=$?")
set_tests_properties(setup.RunsAScriptOffItsEndWithATrace PROPERTIES PASS_REGULAR_EXPRESSION
  "line 0: c1:ea=3\nsetup: line 1: c2:ea=a-1\nsetup: line 2: cja:3,3,2\nsetup: line 1: c2:ea=a-1\n.*setup: line 3: c3:eA=\"x\"\\+A\nsetup: line 4: cJ\n.*WinMain: unexpected exit.*exit=250")

add_test(NAME setup.RefusesAnUnknownCommandLine COMMAND sh -c "$<TARGET_FILE:setup> --bogus 2>&1; echo exit=$?")
set_tests_properties(setup.RefusesAnUnknownCommandLine PROPERTIES PASS_REGULAR_EXPRESSION "usage: setup .*exit=2")

# The distribution installed into an empty home and removed again by the installed installer.
add_test(NAME setup_e2e COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/setup/e2e/install_and_remove.sh ${CMAKE_SOURCE_DIR}
                                   ${CMAKE_BINARY_DIR})
# Both runs build the distribution into the same folder: one at a time.
# The installed game runs a few frames in it, under the suppressions of the game's other runs.
set_tests_properties(setup_e2e PROPERTIES PASS_REGULAR_EXPRESSION "installed and removed" RESOURCE_LOCK dist
                                          ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")

# Without a display and without --unattended the installer says how to run it and ends with 1.
add_test(NAME setup.WithoutADisplayNamesTheUnattendedRun
         COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY $<TARGET_FILE:setup> --source ${setup_fixtures}/crlf 2>&1; echo exit=$?")
set_tests_properties(setup.WithoutADisplayNamesTheUnattendedRun PROPERTIES PASS_REGULAR_EXPRESSION
  "--unattended.*exit=1")

# The distribution installed and removed through the GTK wizard, its widgets driven by the answers files: the
# same install as the unattended run, and every dialog's screenshot equal to its golden in tests/setup/golden
# (UPDATE_GOLDENS=1 rewrites them; a mismatch leaves the actual image and the difference in
# setup_gtk_screens/mismatch).
if(XVFB_RUN)
  add_test(NAME setup_gtk COMMAND ${CMAKE_COMMAND} -E env TGACUT=$<TARGET_FILE:tgacut> TGADIFF=$<TARGET_FILE:tgadiff>
                                  ${XVFB_RUN} -a -s "-screen 0 1024x768x24"
                                  sh ${CMAKE_CURRENT_SOURCE_DIR}/setup/e2e/install_and_remove.sh ${CMAKE_SOURCE_DIR}
                                  ${CMAKE_BINARY_DIR} --answers)
  set_tests_properties(setup_gtk PROPERTIES PASS_REGULAR_EXPRESSION "installed and removed" LABELS gl
                                            RESOURCE_LOCK dist
                                            ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
endif()
# The same in German (LANG=de_DE.UTF-8, as the game's menus choose): the pages, the background's footer and the
# removal's menu entry "Quelm entfernen" in German, against the goldens beginning with "de-".
if(XVFB_RUN)
  add_test(NAME setup_gtk.German COMMAND ${CMAKE_COMMAND} -E env TGACUT=$<TARGET_FILE:tgacut> TGADIFF=$<TARGET_FILE:tgadiff>
                                         SETUP_LANG=de_DE.UTF-8 ${XVFB_RUN} -a -s "-screen 0 1024x768x24"
                                         sh ${CMAKE_CURRENT_SOURCE_DIR}/setup/e2e/install_and_remove.sh
                                         ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} --answers)
  set_tests_properties(setup_gtk.German PROPERTIES PASS_REGULAR_EXPRESSION "installed and removed" LABELS gl
                                                   RESOURCE_LOCK dist
                                                   ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
endif()
if(XVFB_RUN)
  # A fatal script error shows the GTK crash box (closed by the answers player after its screenshot), exit 250;
  # the box equals its golden.
  set(crash_shots ${CMAKE_BINARY_DIR}/setup_gtk_screens/crash)
  add_test(NAME setup_gtk.ShowsTheCrashBoxAndEndsWith250
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" sh -c "rm -rf ${crash_shots} && \
GTK_THEME=Adwaita GDK_SCALE=1 $<TARGET_FILE:setup> --source ${setup_fixtures}/crlf --answers /dev/null --screenshots ${crash_shots} 2>&1; \
echo exit=$?; ls ${crash_shots}; TGACUT=$<TARGET_FILE:tgacut> TGADIFF=$<TARGET_FILE:tgadiff> \
sh ${CMAKE_CURRENT_SOURCE_DIR}/setup/e2e/compare_goldens.sh ${crash_shots} ${CMAKE_CURRENT_SOURCE_DIR}/setup/golden crash \
${CMAKE_BINARY_DIR}/setup_gtk_screens/mismatch-crash")
  set_tests_properties(setup_gtk.ShowsTheCrashBoxAndEndsWith250 PROPERTIES
    PASS_REGULAR_EXPRESSION "CRASH.*exit=250.*00-0.tga\n01-crash.layout\n01-crash.tga\n.*crash: 1 screenshots match|wrote" LABELS gl
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/gl/lsan.supp")
endif()

# The shipped script in English: the wizard's buttons in English, and the read-me text whole (its first line
# and the quoted folder name kept).
add_test(NAME setupinf.ShippedScriptSpeaksEnglishWithWholeTexts
         COMMAND sh -c "$<TARGET_FILE:setupinf> dump ${CMAKE_BINARY_DIR}/setup.inf --lang 9")
set_tests_properties(setupinf.ShippedScriptSpeaksEnglishWithWholeTexts PROPERTIES PASS_REGULAR_EXPRESSION
  " 11 file    \"Next >\".* 14 file    \"Cancel\".* 17 file    \"Browse...\".*105 file    \"Quelm needs SDL2, [^\n]*libvorbisfile.\\\\nThe game starts [^\n]*in the folder \\\\\"bit\\\\\".\"")

# An answers file that cannot be read or understood is bad input: exit 1 with the line, not a crash.
add_test(NAME setup.ABadAnswersFileEndsWithOne
         COMMAND sh -c "printf '100 5\\n110\\n' > ${CMAKE_CURRENT_BINARY_DIR}/bad.answers; \
$<TARGET_FILE:setup> --source ${setup_fixtures}/crlf --unattended ${CMAKE_CURRENT_BINARY_DIR}/bad.answers 2>&1; echo exit=$?; \
$<TARGET_FILE:setup> --source ${setup_fixtures}/crlf --unattended ${CMAKE_CURRENT_BINARY_DIR}/none.answers 2>&1; echo exit=$?")
set_tests_properties(setup.ABadAnswersFileEndsWithOne PROPERTIES PASS_REGULAR_EXPRESSION
  "bad.answers, line 2: no control pressed\nexit=1\nsetup: can't read answers file [^\n]*none.answers\nexit=1")

# A script nested past the expression bound stops with the installer's fatal error naming the line.
add_test(NAME setupinf.DeepNestingIsAnInvalidLineNotACrash
         COMMAND sh -c "awk 'BEGIN { printf \"c1:ea=\"; for (i = 0; i < 50000; i++) printf \"(\"; printf \"1\\r\\n\" }' > ${CMAKE_CURRENT_BINARY_DIR}/deep.inf; \
$<TARGET_FILE:setupinf> dump ${CMAKE_CURRENT_BINARY_DIR}/deep.inf > ${CMAKE_CURRENT_BINARY_DIR}/deep.out 2>&1; echo exit=$?; \
cut -c1-160 ${CMAKE_CURRENT_BINARY_DIR}/deep.out")
set_tests_properties(setupinf.DeepNestingIsAnInvalidLineNotACrash PROPERTIES PASS_REGULAR_EXPRESSION
  "exit=1\n[^\n]*SETUP.INF invalid: c1:ea=\\(\\(\\(")
