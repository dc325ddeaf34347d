#pragma once
// Loading the user's rule files and answering the three questions: keep, identify, pick up.
// Rules are compiled once at load and indexed by the item class or type their property section
// requires, so that a question walks only the rules that can match, in the sorted order.
#include "gnip/item_record.h"
#include "gnip/transpiler.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grindle::gnip {

inline constexpr const char* kRuleFolder = "config/gnip";
inline constexpr const char* kDefaultRuleFile = "config/default.gnip";

// One rule line that could not be loaded.
struct LineError {
  std::string file;  // path below config/ with forward slashes (or as given)
  int line = 0;
  std::string code, message, rule_text;
  std::string hint;  // such as "closest: shako"; empty when none
  // "file:line: CODE: message: rule text" (and " (hint)" when there is one); a rule of over
  // 400 characters is cut.
  std::string text() const;
};

// One rule line that loaded but cannot do what it seems to say (the checker's warnings).
struct LineWarning {
  std::string file;
  int line = 0;
  std::string code, message, rule_text;
  std::string text() const;  // "file:line: warning: CODE: message: rule text"
};

struct LoadResult {
  int files = 0;
  size_t rules = 0;
  bool used_default = false;
  std::vector<LineError> errors;
  std::vector<LineWarning> warnings;  // only with set_collect_warnings(true)
  // Files given twice (the same file through a link or another path): loaded once.
  std::vector<std::pair<std::string, std::string>> duplicates;  // (path, the path loaded)
};

struct Rule {
  GNIPExpression expr;
  std::string file;
  int line = 0;
  bool has_hash = false;    // has a stat section
  bool has_idname = false;  // names an item by [idname]
  // Gold piles: the rule's own test of the amount.
  bool gold_rule = false;       // text holds "[gold]"
  bool gold_test = false;       // a [gold] stat keyword was found
  int gold_op = 0;              // comparison (TokenType)
  long long gold_number = 0;
  std::string gold_error;       // why the test cannot be read
  // White and grey labels (never / always ethereal or socketed).
  bool mentions_ethereal = false;
  int ethereal_wish = 0, socket_wish = 0;
  bool ignore_white = false, ignore_gray = false;
  std::optional<Predicate> pickup_without_ethereal;
};

using Decision = std::pair<bool, std::string>;  // decision, prepared text of the deciding rule

// The three answers for one item at once, with the deciding rules (null when none decided).
struct Verdict {
  bool keep = false, identify = false, pickup = false;
  const Rule* keep_rule = nullptr;
  const Rule* pickup_rule = nullptr;
};

class RuleSet {
 public:
  // The rule files of the folder (minus .nipignore), or the default file when there is none.
  // Throws std::runtime_error when the default file is needed and missing.
  LoadResult load(const std::filesystem::path& rule_dir = kRuleFolder,
                  const std::filesystem::path& default_file = kDefaultRuleFile);
  // Exactly these files, in this order (the rule checker).
  LoadResult load_files(const std::vector<std::filesystem::path>& files);
  // One rule line as a file line would give it; throws GNipError when it fails. false when ignored.
  bool add_rule(std::string_view line, const std::string& file = {}, int line_number = 0);
  // Sorts by prepared length and builds the indexes. load() and load_files() call it.
  void finish();

  Decision should_keep(const ItemRecord& item) const;
  Decision should_pickup(const ItemRecord& item) const;
  bool should_id(const ItemRecord& item) const;
  // The same three answers from one reading of the item (batch evaluation).
  Verdict judge(const ItemRecord& item) const;

  const std::vector<Rule>& rules() const { return rules_; }
  // Walk every rule instead of the indexed candidates (same answers; for tests).
  void set_use_index(bool on) { use_index_ = on; }
  // Report bad lines to the log (the default); the checker prints them itself.
  void set_report(bool on) { report_ = on; }
  // Name files in errors by the path given rather than the path below config/.
  void set_show_given_paths(bool on) { show_given_paths_ = on; }
  // Check every loaded line for the checker's warnings (off by default: loading stays fast).
  void set_collect_warnings(bool on) { collect_warnings_ = on; }

 private:
  struct Index {
    std::vector<int> any;
    std::unordered_map<int, std::vector<int>> by_class;
    std::unordered_map<std::string, std::vector<int>> by_idname;
    std::array<std::vector<int>, 128> by_type;
    std::vector<uint32_t> quality_mask;  // per rule: the qualities it can hold for
    void add(int rule, const Predicate& p);
    void add(int rule, const Predicate::Filter& f, uint32_t mask);
    void clear(size_t rules);
  };
  template <typename Visit>
  void walk(const Index& index, const PreparedItem& item, const std::vector<int>* extra, Visit&& visit) const;
  void load_file(const std::filesystem::path& path, LoadResult& result);
  std::optional<bool> gold_answer(const Rule& r, const ItemRecord& item) const;
  int keep_rule(const PreparedItem& p) const;  // -1 when none
  bool needs_id(const PreparedItem& p) const;
  std::pair<bool, int> pickup_rule(const PreparedItem& p, const ItemRecord& item) const;  // rule -1: none

  std::vector<Rule> rules_;
  // Copies of the predicates most asked, made one after the other in the sorted order, so that
  // walking the candidates reads memory in order.
  std::vector<Predicate> keep_pred_, pickup_pred_;
  Index keep_, id_, pickup_, pickup_white_, pickup_gray_;
  std::vector<int> gold_rules_;
  int first_idname_ = -1;
  bool use_index_ = true;
  bool report_ = true;
  bool show_given_paths_ = false;
  bool collect_warnings_ = false;
};

// Rule files of a folder: *.gnip then *.nip at any depth (sorted), minus the .nipignore matches.
std::vector<std::filesystem::path> collect_rule_files(const std::filesystem::path& rule_dir);
// A .nipignore pattern against a path relative to the rule folder ('/'-separated), at any depth.
bool ignore_pattern_matches(const std::string& pattern, const std::string& relative_path);

// The program's rule set: loaded once, on the first question, from these paths.
void set_rule_paths(const std::filesystem::path& rule_dir, const std::filesystem::path& default_file);
const RuleSet& rules();
Decision should_keep(const ItemRecord& item);
Decision should_pickup(const ItemRecord& item);
bool should_id(const ItemRecord& item);

}  // namespace grindle::gnip
