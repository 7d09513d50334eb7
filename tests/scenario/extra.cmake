# The scenarios run the game's script classes.
target_link_libraries(test_scenario PRIVATE quelm_game)
