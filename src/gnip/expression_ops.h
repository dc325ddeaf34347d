#pragma once
// Shared by the rule compiler and the evaluation: comparison and arithmetic codes of the
// expression tree, and the truth of a value. Internal to the rule language.
#include "gnip/token.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace grindle::gnip::detail {

enum Cmp : uint8_t { kGT, kLT, kLE, kGE, kEQ, kNE };
enum Arith : uint8_t { kAdd, kSub, kMul, kDiv };

inline Cmp cmp_of(TokenType t) {
  switch (t) {
    case TokenType::GT: return kGT;
    case TokenType::LT: return kLT;
    case TokenType::LE: return kLE;
    case TokenType::GE: return kGE;
    case TokenType::EQ: return kEQ;
    default: return kNE;
  }
}

// A value without a meaning (a division by zero, infinity minus infinity) fails every test of
// it, "!=" included: such a rule never decides for an item.
inline bool compare(double a, uint8_t op, double b) {
  if (std::isnan(a) || std::isnan(b)) return false;
  switch (op) {
    case kGT: return a > b;
    case kLT: return a < b;
    case kLE: return a <= b;
    case kGE: return a >= b;
    case kEQ: return a == b;
    default: return a != b;
  }
}

// The index of child i of a node whose children start at `first`, computed in size_t.
inline size_t child_index(int first, int i) { return static_cast<size_t>(first) + static_cast<size_t>(i); }

inline bool truthy(double v) { return v != 0 && !std::isnan(v); }

inline bool parse_int(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A number of a rule as a whole number, clamped to the range of long long (NaN reads 0): the
// conversion of a value out of range would be undefined.
inline long long to_integer(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return 9200000000000000000LL;
  if (v <= -9.2e18) return -9200000000000000000LL;
  return static_cast<long long>(v);
}

// An item class id is a small whole number: a number that is none never equals one.
inline bool is_class_number(double v) { return v == std::floor(v) && v >= -1e9 && v <= 1e9; }

}  // namespace grindle::gnip::detail
