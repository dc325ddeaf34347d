#pragma once
// Rule preparation, validation and compilation into predicates.
#include "gnip/errors.h"
#include "gnip/expression.h"
#include "gnip/token.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::gnip {

// One compiled rule.
struct GNIPExpression {
  std::string raw;                   // prepared text
  Predicate should_id_transpiled;    // property section, keep form
  Predicate transpiled;              // whole rule, keep form
  Predicate should_pickup;           // property section, pickup form
  std::vector<Token> tokens;         // tokens of the whole prepared rule
};

// Lower-cased, apostrophes and comment removed, max-quantity section dropped, validated.
// Empty when the rule is to be ignored. Throws GNipSyntaxError.
std::string prepare_gnip_expression(std::string_view text);
// Throws GNipSyntaxError; true otherwise.
bool validate_gnip_expression_syntax(std::string_view text);
// A text is prepared and lexed first. Throws GNipSyntaxError.
Predicate transpile_gnip_expression(std::string_view text, bool is_pickup_phase = false);
Predicate transpile_gnip_expression(const std::vector<Token>& tokens, bool is_pickup_phase = false,
                                    const std::string& rule_text = {});
// Nothing when the text prepares to nothing. Throws GNipSyntaxError.
std::optional<GNIPExpression> generate_expression_object(std::string_view text);
std::map<GNipSections, std::vector<Token>> get_section_from_tokens(const std::vector<Token>& tokens);

}  // namespace grindle::gnip
