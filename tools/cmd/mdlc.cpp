// mdlc: compiles a model description into a BIT container of model entries.
#include <iostream>

#include "tools/lib/model/spr3_info.h"

int main(int argc, char** argv) { return tools::mdlcMain({argv + 1, argv + argc}, std::cout, std::cerr); }
