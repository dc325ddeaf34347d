// The grindle program: no command-line arguments; everything comes from config/.
#include <iostream>

#include "core/entry.h"

int main() { return grindle::entry::run(grindle::entry::default_actions(), std::cin, std::cout); }
