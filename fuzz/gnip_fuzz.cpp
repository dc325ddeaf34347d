// Random rule text through everything a rule file goes through: lexing in each section,
// preparation, validation, compilation, loading into a rule set, and the three questions.
// A rule may be refused (GNipError); anything else escaping, a crash, a hang, a sanitizer
// report or an answer that differs between the indexed and the plain walk is a fault.
#include "utils/logger.h"
#include "gnip/lexer.h"
#include "gnip/rule_check.h"
#include "gnip/rules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace grindle;

namespace {

std::vector<gnip::ItemRecord> items() {
  std::vector<gnip::ItemRecord> out;
  gnip::ItemRecord ring;
  ring.NTIPAliasClassID = 522;
  ring.NTIPAliasQuality = 6;
  ring.NTIPAliasType = {10, 52};
  ring.NTIPAliasStat = std::map<std::string, double>{{"105", 10}, {"0", 5}, {"194", 0}};
  ring.NTIPAliasFlag = {{"0x10", true}};
  ring.NTIPAliasIdName = "stoneofjordan";
  ring.color = "yellow";
  out.push_back(ring);
  gnip::ItemRecord gold;
  gold.NTIPAliasClassID = 523;
  gold.base_name = "Gold";
  gold.amount = 3000;
  gold.color = "white";
  out.push_back(gold);
  gnip::ItemRecord grey;
  grey.NTIPAliasClassID = 447;
  grey.NTIPAliasQuality = 2;
  grey.NTIPAliasType = {2, 51};
  grey.color = "gray";
  grey.NTIPAliasFlag = {{"0x400000", true}};
  out.push_back(grey);
  gnip::ItemRecord shako;
  shako.NTIPAliasClassID = 422;
  shako.NTIPAliasQuality = 7;
  shako.NTIPAliasClass = 2;
  shako.NTIPAliasType = {37, 50};
  shako.NTIPAliasIdName = "harlequincrest";
  shako.NTIPAliasStat = std::map<std::string, double>{{"127", 2}, {"31", 141}};
  shako.color = "gold";
  out.push_back(shako);
  gnip::ItemRecord white;
  white.NTIPAliasClassID = 447;
  white.NTIPAliasQuality = 2;
  white.NTIPAliasType = {2, 51};
  white.color = "white";
  out.push_back(white);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logger::init(logger::Level::critical);
  logger::remove_file_logger();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<gnip::ItemRecord> kItems = items();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (auto section : {gnip::GNipSections::PROP, gnip::GNipSections::STAT, gnip::GNipSections::MAXQUANTITY}) {
    try {
      gnip::create_tokens(text, section);
    } catch (const gnip::GNipError&) {
    }
  }
  gnip::RuleSet set;
  size_t start = 0, lines = 0;
  while (start <= text.size() && lines < 32) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    try {
      set.add_rule(std::string_view(text).substr(start, end - start));
    } catch (const gnip::GNipError&) {
    }
    start = end + 1;
    ++lines;
  }
  set.finish();
  // The checker's warnings read every loaded rule.
  for (const auto& r : set.rules()) gnip::check_rule(r.expr);
  // The rule index only skips rules that cannot hold: walking every rule must give the same
  // answers, deciding rule included.
  gnip::RuleSet every = set;
  every.set_use_index(false);
  for (const auto& it : kItems) {
    if (set.should_keep(it) != every.should_keep(it)) __builtin_trap();
    if (set.should_pickup(it) != every.should_pickup(it)) __builtin_trap();
    if (set.should_id(it) != every.should_id(it)) __builtin_trap();
    // One reading of the item gives the same three answers.
    const gnip::Verdict v = set.judge(it);
    if (v.keep != set.should_keep(it).first || v.identify != set.should_id(it) ||
        v.pickup != set.should_pickup(it).first)
      __builtin_trap();
  }
  return 0;
}
