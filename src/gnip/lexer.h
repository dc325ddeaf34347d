#pragma once
// The rule lexer: one rule's text to tokens. Words are resolved against the alias tables while
// reading, depending on the section ("#" moves property -> stat -> max-quantity).
#include "gnip/errors.h"
#include "gnip/token.h"

#include <string>
#include <string_view>
#include <vector>

namespace grindle::gnip {

// The text must already be lower-cased, free of apostrophes and cut at "//".
// Throws GNipSyntaxError on the first error.
std::vector<Token> create_tokens(std::string_view expression, GNipSections starting_section = GNipSections::PROP);

}  // namespace grindle::gnip
