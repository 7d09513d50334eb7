// The shelf class of the saved-game toy world, linked wherever the toy classes are.
#include "toy_world.h"
