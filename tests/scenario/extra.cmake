# The scenario tests drive the game library's frame passes on levels and models the tools build.
target_link_libraries(test_scenario PRIVATE quelm_game)
