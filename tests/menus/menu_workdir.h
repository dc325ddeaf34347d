#pragma once
// The working folder of the menu tests: the forged pictures (what the template store and the
// simulated game both read) plus the OCR models and word list, and a copy of the forged
// configuration whose custom.ini can set values for one test.
#include <map>
#include <string>

namespace grindle::menus_testing {

// Builds ./assets (links to the forged assets and to the OCR assets) and ./config (a copy of the
// forged configuration), and points the configuration and the simulated game's pictures at them.
void prepare_workdir();

// Rewrites ./config/custom.ini with these [general] settings and reloads the configuration.
void set_general(const std::map<std::string, std::string>& values);

}  // namespace grindle::menus_testing
