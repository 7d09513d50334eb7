# The game's tests link the game library (script classes, script library, host services).
target_link_libraries(test_game PRIVATE quelm_game)
