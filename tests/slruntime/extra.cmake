# The class lister built with the toy classes, and a check of its listing.
add_executable(slclasses_toys ${CMAKE_SOURCE_DIR}/tools/cmd/slclasses.cpp ${CMAKE_CURRENT_SOURCE_DIR}/slruntime/toy_classes.cpp)
target_link_libraries(slclasses_toys PRIVATE quelm_tools)
target_include_directories(slclasses_toys PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/slruntime)
add_test(NAME slclasses_lists_toy_classes
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:slclasses_toys>
                 -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/slruntime/slclasses_toys.expected
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/slruntime/compare_output.cmake)

# The image printer built with the toy classes; the image tests run it on saved toy worlds.
add_executable(slimage_toys ${CMAKE_SOURCE_DIR}/tools/cmd/slimage.cpp ${CMAKE_CURRENT_SOURCE_DIR}/slruntime/toy_classes.cpp
                            ${CMAKE_CURRENT_SOURCE_DIR}/slruntime/toy_world.cpp)
target_link_libraries(slimage_toys PRIVATE quelm_tools)
target_include_directories(slimage_toys PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/slruntime)
add_dependencies(test_slruntime slimage_toys)
