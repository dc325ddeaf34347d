#pragma once
// Endpoint addresses carry secrets (a Discord webhook address holds the token that grants the right
// to post). These helpers keep them out of log lines and check webhook addresses.
#include <optional>
#include <string>
#include <string_view>

namespace grindle::messages {

// The address with everything after the host replaced: "https://discord.com/<redacted>".
// Text that is not an address at all becomes "<redacted>".
std::string redact_address(std::string_view address);

// `text` with every occurrence of `address`, and of its path and query, replaced by the redacted
// form. For error texts of network libraries that may quote the address they failed on.
std::string scrub_address(std::string text, std::string_view address);

// Checks a Discord webhook address: an http(s) URL with a host whose path ends in
// "/webhooks/<id>/<token>". Returns the reason when the address is rejected (never the address).
std::optional<std::string> webhook_address_problem(std::string_view address);

}  // namespace grindle::messages
