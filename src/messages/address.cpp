#include "messages/address.h"

#include <cctype>
#include <vector>

#include "utils/text.h"

namespace grindle::messages {
namespace {

constexpr std::string_view kRedacted = "<redacted>";

struct Parts {
  std::string_view scheme;     // "https"
  std::string_view authority;  // "discord.com" or "127.0.0.1:8080" (user info included, if any)
  std::string_view rest;       // "/api/webhooks/1/abc?x=y" (may be empty)
};

std::optional<Parts> split(std::string_view address) {
  const auto sep = address.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  Parts p;
  p.scheme = address.substr(0, sep);
  for (char c : p.scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  const std::string_view after = address.substr(sep + 3);
  const auto end = after.find_first_of("/?#");
  p.authority = after.substr(0, end);
  p.rest = end == std::string_view::npos ? std::string_view{} : after.substr(end);
  return p;
}

// The host part of an authority: user info and port removed.
std::string_view host_of(std::string_view authority) {
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) authority = authority.substr(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    return close == std::string_view::npos ? std::string_view{} : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    pos += with.size();
  }
}

std::vector<std::string_view> path_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    const auto j = path.find('/', i);
    const auto seg = path.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    if (!seg.empty()) out.push_back(seg);
    if (j == std::string_view::npos) break;
    i = j;
  }
  return out;
}

}  // namespace

std::string redact_address(std::string_view address) {
  const auto p = split(address);
  if (!p) return std::string(kRedacted);
  return std::string(p->scheme) + "://" + std::string(host_of(p->authority)) + "/" + std::string(kRedacted);
}

std::string scrub_address(std::string text, std::string_view address) {
  if (address.empty()) return text;
  const std::string redacted = redact_address(address);
  replace_all(text, address, redacted);
  if (const auto p = split(address)) {
    if (p->rest.size() > 1) replace_all(text, p->rest, "/" + std::string(kRedacted));
    const auto at = p->authority.rfind('@');  // user:password@host
    if (at != std::string_view::npos && at > 0) replace_all(text, p->authority.substr(0, at), kRedacted);
  }
  return text;
}

std::optional<std::string> webhook_address_problem(std::string_view address) {
  if (address.empty()) return "the address is empty";
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return "the address contains blanks or control characters";
  }
  const auto p = split(address);
  if (!p) return "the address is not a URL";
  const std::string scheme = text::to_lower(p->scheme);
  if (scheme != "https" && scheme != "http") return "the address must start with https:// or http://";
  if (host_of(p->authority).empty()) return "the address names no host";
  std::string_view path = p->rest.substr(0, p->rest.find_first_of("?#"));
  const auto segments = path_segments(path);
  if (segments.size() < 3 || segments[segments.size() - 3] != "webhooks") {
    return "the address does not name a webhook (expected .../webhooks/<id>/<token>)";
  }
  const auto id = segments[segments.size() - 2];
  for (char c : id) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return "the webhook id is not a number";
  }
  const auto token = segments.back();
  for (char c : token) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
      return "the webhook token has characters a token never has";
    }
  }
  return std::nullopt;
}

}  // namespace grindle::messages
