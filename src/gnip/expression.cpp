#include "gnip/expression.h"

#include "gnip/aliases.h"
#include "gnip/expression_ops.h"
#include "gnip/stat_keys.h"
#include "item_data/item_data.h"
#include "utils/text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <unordered_map>

namespace grindle::gnip {

using namespace detail;

namespace {

struct SlotRegistry {
  std::unordered_map<std::string, int> stats;
  std::unordered_map<std::string, int> flags;
};

const SlotRegistry& registry() {
  static const SlotRegistry r = [] {
    SlotRegistry out;
    for (const auto& [w, v] : NTIPAliasStat().rows()) out.stats.emplace(v, static_cast<int>(out.stats.size()));
    // Stats named by the game's number ([39], [188]).
    for (const auto& g : item_data::game_stats())
      out.stats.emplace(stat_key_of_number(std::to_string(g.id)), static_cast<int>(out.stats.size()));
    for (const auto& [w, v] : NTIPAliasFlag().rows()) out.flags.emplace(v, static_cast<int>(out.flags.size()));
    return out;
  }();
  return r;
}

// Bits q (0 to 31) with "q op c".
uint32_t bits_from(double k) { return k <= 0 ? ~0u : k >= 32 ? 0u : ~0u << static_cast<int>(k); }
uint32_t bits_below(double k) { return k <= 0 ? 0u : k >= 32 ? ~0u : (1u << static_cast<int>(k)) - 1; }
uint32_t qualities_where(uint8_t op, double c) {
  if (std::isnan(c)) return 0u;
  const bool whole = c == std::floor(c) && c >= 0 && c < 32;
  const uint32_t eq = whole ? 1u << static_cast<int>(c) : 0u;
  switch (op) {
    case kEQ: return eq;
    case kNE: return ~eq;
    case kGT: return bits_from(std::floor(c) + 1);
    case kGE: return bits_from(std::ceil(c));
    case kLT: return bits_below(std::ceil(c));
    default: return bits_below(std::floor(c) + 1);  // kLE
  }
}

}  // namespace

int stat_slot(const std::string& key) {
  const auto& s = registry().stats;
  auto it = s.find(key);
  return it == s.end() ? -1 : it->second;
}
int stat_slot_count() { return static_cast<int>(registry().stats.size()); }
int flag_bit(const std::string& key) {
  const auto& f = registry().flags;
  auto it = f.find(key);
  return it == f.end() ? -1 : it->second;
}

PreparedItem::PreparedItem(const ItemRecord& item) {
  class_id = item.NTIPAliasClassID.value_or(-1);
  item_class = item.NTIPAliasClass.value_or(0);
  quality = item.NTIPAliasQuality.value_or(0);
  for (int t : item.NTIPAliasType) {
    if (t >= 0 && t < 128 && !types.test(static_cast<size_t>(t))) {
      types.set(static_cast<size_t>(t));
      type_list.push_back(t);
    }
  }
  for (const auto& [k, v] : item.NTIPAliasFlag) {
    int b = flag_bit(k);
    if (b >= 0 && v) flags |= (1u << b);
  }
  if (item.NTIPAliasIdName) idname = text::to_lower(*item.NTIPAliasIdName);
  // One slot per nameable stat; slots the item does not carry read 0.
  stats_buf_.assign(static_cast<size_t>(stat_slot_count()), 0.0);
  if (item.NTIPAliasStat)
    for (const auto& [k, v] : *item.NTIPAliasStat) {
      int s = stat_slot(k);
      if (s >= 0) stats_buf_[static_cast<size_t>(s)] = v;
    }
  stats = stats_buf_.data();
}

PreparedItem::~PreparedItem() = default;

Predicate Predicate::constant(bool value) {
  Predicate p;
  Node n{Op::constant};
  n.number = value ? 1 : 0;
  p.nodes_.push_back(n);
  p.root_ = 0;
  return p;
}

// ---------------------------------------------------------------- evaluation

double Predicate::eval(int node, const PreparedItem& item) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  switch (n.op) {
    case Op::constant: return n.number;
    case Op::stat: return item.stats[n.index];
    case Op::class_id: return item.class_id;
    case Op::item_class: return item.item_class;
    case Op::quality: return item.quality;
    case Op::type_test: {
      double t = n.number;
      bool member = t >= 0 && t < 128 && item.types.test(static_cast<size_t>(t));
      return compare(member ? t : -1, n.cmp, t) ? 1 : 0;
    }
    case Op::flag_test: {
      bool set = n.index >= 0 && (item.flags & (1u << n.index)) != 0;
      return (n.cmp == kEQ ? set : !set) ? 1 : 0;
    }
    case Op::idname_keep: return item.idname == strings_[static_cast<size_t>(n.index)] ? 1 : 0;
    case Op::stat_cmp: return compare(item.stats[n.index], n.cmp, n.number) ? 1 : 0;
    case Op::field_cmp: {
      const double v = n.index == 0 ? item.class_id : n.index == 1 ? item.item_class : item.quality;
      return compare(v, n.cmp, n.number) ? 1 : 0;
    }
    case Op::neg: return -eval(kids_[static_cast<size_t>(n.first)], item);
    case Op::arith: {
      double acc = eval(kids_[static_cast<size_t>(n.first)], item);
      for (int i = 1; i < n.count; ++i) {
        const size_t k = child_index(n.first, i);
        double v = eval(kids_[k], item);
        switch (kid_ops_[k]) {
          case kAdd: acc += v; break;
          case kSub: acc -= v; break;
          case kMul: acc *= v; break;
          default: acc = v == 0 ? std::nan("") : acc / v; break;  // no meaning: every test of it fails
        }
      }
      return acc;
    }
    case Op::compare: {
      double prev = eval(kids_[static_cast<size_t>(n.first)], item);
      for (int i = 1; i < n.count; ++i) {
        const size_t k = child_index(n.first, i);
        double v = eval(kids_[k], item);
        if (!compare(prev, kid_ops_[k], v)) return 0;
        prev = v;
      }
      return 1;
    }
    case Op::all: {
      double v = 1;
      for (int i = 0; i < n.count; ++i) {
        v = eval(kids_[child_index(n.first, i)], item);
        if (!truthy(v)) return v;
      }
      return v;
    }
    case Op::any_of: {
      double v = 0;
      for (int i = 0; i < n.count; ++i) {
        v = eval(kids_[child_index(n.first, i)], item);
        if (truthy(v)) return v;
      }
      return v;
    }
  }
  return 0;
}

double Predicate::value(const PreparedItem& item) const { return root_ < 0 ? 0 : eval(root_, item); }
bool Predicate::test(const PreparedItem& item) const { return root_ >= 0 && truthy(eval(root_, item)); }

// ---------------------------------------------------------------- index filter

Predicate::Filter Predicate::filter() const {
  if (root_ < 0) return Filter{Filter::classes, {}};
  return filter_of(root_);
}

Predicate::Filter Predicate::filter_of(int node) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  auto kid = [&](int i) { return kids_[child_index(n.first, i)]; };
  switch (n.op) {
    case Op::constant:
      if (!truthy(n.number)) return Filter{Filter::classes, {}};
      return Filter{};
    case Op::type_test:
      if (n.cmp == kEQ && n.number >= 0 && n.number < 128) return Filter{Filter::types, {static_cast<int>(n.number)}};
      return Filter{};
    case Op::compare: {
      if (n.count != 2 || kid_ops_[child_index(n.first, 1)] != kEQ) return Filter{};
      const Node& a = nodes_[static_cast<size_t>(kid(0))];
      const Node& b = nodes_[static_cast<size_t>(kid(1))];
      const Node* c = a.op == Op::class_id && b.op == Op::constant ? &b
                      : b.op == Op::class_id && a.op == Op::constant ? &a
                                                                      : nullptr;
      if (!c) return Filter{};
      if (!is_class_number(c->number)) return Filter{Filter::classes, {}};
      return Filter{Filter::classes, {static_cast<int>(c->number)}};
    }
    case Op::idname_keep: {
      Filter f{Filter::idnames, {}, {strings_[static_cast<size_t>(n.index)]}};
      return f;
    }
    case Op::field_cmp:
      if (n.index != 0 || n.cmp != kEQ) return Filter{};
      if (!is_class_number(n.number)) return Filter{Filter::classes, {}};
      return Filter{Filter::classes, {static_cast<int>(n.number)}};
    case Op::all: {
      std::optional<Filter> cls, typ, ids;
      for (int i = 0; i < n.count; ++i) {
        Filter f = filter_of(kid(i));
        if (f.kind == Filter::classes) {
          if (!cls) {
            cls = f;
          } else {
            std::vector<int> both;
            for (int v : cls->values)
              if (std::find(f.values.begin(), f.values.end(), v) != f.values.end()) both.push_back(v);
            cls->values = both;
          }
        } else if (f.kind == Filter::types) {
          if (!typ || f.values.size() < typ->values.size()) typ = f;
        } else if (f.kind == Filter::idnames) {
          if (!ids || f.names.size() < ids->names.size()) ids = f;
        }
      }
      if (cls) return *cls;
      if (ids) return *ids;
      if (typ) return *typ;
      return Filter{};
    }
    case Op::any_of: {
      // The union of the branches' filters, each value once (sets: a long chain of
      // "[idname] == a || [idname] == b ..." stays linear).
      Filter out;
      std::unordered_set<int> seen_values;
      std::unordered_set<std::string> seen_names;
      for (int i = 0; i < n.count; ++i) {
        Filter f = filter_of(kid(i));
        if (f.kind == Filter::any) return Filter{};
        if (f.kind == Filter::classes && f.values.empty()) continue;  // never true: adds nothing
        if (out.kind != Filter::any && out.kind != f.kind) return Filter{};
        out.kind = f.kind;
        for (int v : f.values)
          if (seen_values.insert(v).second) out.values.push_back(v);
        for (auto& v : f.names)
          if (seen_names.count(v) == 0) {
            seen_names.insert(v);
            out.names.push_back(std::move(v));
          }
      }
      if (out.kind == Filter::any) return Filter{Filter::classes, {}};  // every branch is never true
      return out;
    }
    default: return Filter{};
  }
}

uint32_t Predicate::quality_mask() const { return root_ < 0 ? 0 : quality_mask_of(root_); }

uint32_t Predicate::quality_mask_of(int node) const {
  const Node& n = nodes_[static_cast<size_t>(node)];
  auto kid = [&](int i) { return kids_[child_index(n.first, i)]; };
  switch (n.op) {
    case Op::constant: return truthy(n.number) ? ~0u : 0u;
    case Op::field_cmp: return n.index == 2 ? qualities_where(n.cmp, n.number) : ~0u;
    case Op::compare: {
      if (n.count != 2) return ~0u;
      const Node& a = nodes_[static_cast<size_t>(kid(0))];
      const Node& b = nodes_[static_cast<size_t>(kid(1))];
      const uint8_t op = kid_ops_[child_index(n.first, 1)];
      uint32_t mask = 0;
      if (a.op == Op::quality && b.op == Op::constant) return qualities_where(op, b.number);
      if (b.op == Op::quality && a.op == Op::constant) {
        for (int q = 0; q < 32; ++q)
          if (compare(a.number, op, q)) mask |= 1u << q;
        return mask;
      }
      return ~0u;
    }
    case Op::all: {
      uint32_t m = ~0u;
      for (int i = 0; i < n.count; ++i) m &= quality_mask_of(kid(i));
      return m;
    }
    case Op::any_of: {
      uint32_t m = 0;
      for (int i = 0; i < n.count; ++i) m |= quality_mask_of(kid(i));
      return m;
    }
    default: return ~0u;
  }
}

}  // namespace grindle::gnip
