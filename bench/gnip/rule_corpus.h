#pragma once
// A rule file of real-world shape and size (public rule collections run to thousands of lines).
#include <string>
#include <vector>

namespace grindle::gnip::bench {

std::vector<std::string> real_world_rules(size_t count);

// Item records (the checker's JSON form, one object per text) of the kinds those rules speak
// of: bases, jewellery, charms and uniques of every quality, with a few stats each.
std::vector<std::string> real_world_items(size_t count);

}  // namespace grindle::gnip::bench
