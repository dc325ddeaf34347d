#pragma once
// A compiled rule predicate: a small typed expression tree over the item record, built once
// from tokens and evaluated many times. Nothing of the rule text is ever run as code; a stat
// test is a read of a slot in a per-item array.
#include "gnip/item_record.h"
#include "gnip/token.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace grindle::gnip {

// Dense numbering of the stat keys that rules can name (the values of NTIPAliasStat).
int stat_slot(const std::string& key);  // -1 for a key no rule can name
int stat_slot_count();

// Flag keys a rule can test (the values of NTIPAliasFlag) get a bit each.
int flag_bit(const std::string& key);  // -1 for an unknown key

// An item record turned into what compiled rules read. Build once per question.
class PreparedItem {
 public:
  explicit PreparedItem(const ItemRecord& item);
  ~PreparedItem();
  PreparedItem(const PreparedItem&) = delete;
  PreparedItem& operator=(const PreparedItem&) = delete;

  int class_id = -1;
  int item_class = 0;
  int quality = 0;
  std::bitset<128> types;
  std::vector<int> type_list;  // the type numbers, for the rule index
  uint32_t flags = 0;
  std::string idname;  // lower-cased
  const double* stats = nullptr;

 private:
  std::vector<double> stats_buf_;
};

enum class Form { keep, pickup };

class Predicate {
 public:
  // True when the predicate holds (a value counts as true when it is not zero).
  bool test(const PreparedItem& item) const;
  double value(const PreparedItem& item) const;
  bool empty() const { return nodes_.empty(); }

  // Compiles one or more sections (token lists joined by SECTIONAND). Throws GNipSyntaxError on
  // constructs without a meaning.
  static Predicate compile(const std::vector<Token>& tokens, Form form, const std::string& rule_text);
  static Predicate constant(bool value);

  // A necessary condition for the predicate, used to index rules: the item's class id is one of
  // `classes`, or one of `types` is among the item's types. `any` when nothing is known.
  struct Filter {
    enum Kind { any, classes, types } kind = any;
    std::vector<int> values;
  };
  Filter filter() const;

  enum class Op : uint8_t {
    constant, stat, class_id, item_class, quality, type_test, flag_test, idname_keep, neg, arith, compare, all, any_of
  };
  struct Node {
    Op op;
    uint8_t cmp = 0;   // comparison of type and flag tests
    int first = 0;     // children in kids_ (n-ary nodes)
    int count = 0;
    double number = 0;  // constant, type number
    int index = 0;      // stat slot, flag bit, idname string index
  };

 private:
  friend class Compiler;
  double eval(int node, const PreparedItem& item) const;
  Filter filter_of(int node) const;

  std::vector<Node> nodes_;
  std::vector<int> kids_;
  std::vector<uint8_t> kid_ops_;  // operator before each child of arith and compare nodes
  std::vector<std::string> strings_;
  int root_ = -1;
};

}  // namespace grindle::gnip
