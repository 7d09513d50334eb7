# The scenario tests run the game's script classes and frame passes on levels and models the tools build.
target_link_libraries(test_scenario PRIVATE quelm_game)
