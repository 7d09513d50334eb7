// mdlinfo: validates the model entries of a BIT container by the engine's load pass and lists them.
#include <iostream>

#include "tools/lib/model/spr3_info.h"

int main(int argc, char** argv) { return tools::mdlinfoMain({argv + 1, argv + argc}, std::cout, std::cerr); }
