# The engine's dependency rule (lib/base/CMakeLists.txt), checked over the tree, and the checker shown to
# catch a breach in a temporary tree.
string(REPLACE ";" "\\;" quelm_layer_rules_arg "${QUELM_LAYER_RULES}")
add_test(NAME layers.EngineIncludesFollowTheRule
         COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/lib/base -DRULES=${quelm_layer_rules_arg}
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(layers.EngineIncludesFollowTheRule PROPERTIES PASS_REGULAR_EXPRESSION "layers ok: [1-9]")

# A temporary engine tree: core includes level (a breach), level includes core and render (allowed).
set(breach_dir ${CMAKE_CURRENT_BINARY_DIR}/layers-breach)
add_test(NAME layers.CheckerReportsABreach
         COMMAND sh -c "rm -rf ${breach_dir} && mkdir -p ${breach_dir}/core ${breach_dir}/level && \
printf '#include \"level/xlev1_cd.h\"\\n#include \"platform/files.h\"\\n' > ${breach_dir}/core/xbad.cpp && \
printf '#include \"core/xmem.h\"\\n#include \"render/xrender.h\"\\n' > ${breach_dir}/level/xgood.cpp && \
if ${CMAKE_COMMAND} -DROOT=${breach_dir} -DRULES=${quelm_layer_rules_arg} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake; \
then echo checker-passed-a-breach; else echo checker-refused; fi")
set_tests_properties(layers.CheckerReportsABreach PROPERTIES
  PASS_REGULAR_EXPRESSION "breach: core/xbad.cpp includes level/xlev1_cd.h \\(core may include core\\)[^\n]*\n.*checker-refused"
  FAIL_REGULAR_EXPRESSION "xgood|checker-passed-a-breach")

# A single-header exception: sound may include level/xobjlist.h, and nothing else of level.
set(header_dir ${CMAKE_CURRENT_BINARY_DIR}/layers-header)
add_test(NAME layers.HeaderExceptionAllowsOnlyThatHeader
         COMMAND sh -c "rm -rf ${header_dir} && mkdir -p ${header_dir}/sound && \
printf '#include \"level/xobjlist.h\"\\n' > ${header_dir}/sound/xgood.cpp && \
printf '#include \"level/xlev1_cd.h\"\\n' > ${header_dir}/sound/xbad.cpp && \
if ${CMAKE_COMMAND} -DROOT=${header_dir} -DRULES=${quelm_layer_rules_arg} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake; \
then echo checker-passed-a-breach; else echo checker-refused; fi")
set_tests_properties(layers.HeaderExceptionAllowsOnlyThatHeader PROPERTIES
  PASS_REGULAR_EXPRESSION "breach: sound/xbad.cpp includes level/xlev1_cd.h[^\n]*\n.*checker-refused"
  FAIL_REGULAR_EXPRESSION "xgood|checker-passed-a-breach")
