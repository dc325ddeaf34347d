#pragma once
// A rule file of real-world shape and size (public rule collections run to thousands of lines).
#include <string>
#include <vector>

namespace grindle::gnip::bench {

std::vector<std::string> real_world_rules(size_t count);

}  // namespace grindle::gnip::bench
