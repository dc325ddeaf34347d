// Rule loading, the keep and pickup questions over a real-world-sized rule set, judging a file
// of items at once, and name lookup.
#include "gnip/rules.h"
#include "item_data/item_lookup.h"
#include "rule_corpus.h"
#include "tools/nip/item_json.h"
#include "tools/nip/nip_tool.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace grindle::gnip {
namespace {

namespace fs = std::filesystem;
constexpr size_t kRules = 6000;

fs::path rule_file() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / "grindle_bench_6000.nip";
    std::ofstream out(p);
    for (const auto& r : bench::real_world_rules(kRules)) out << r << "\n";
    return p;
  }();
  return path;
}

void BM_LoadAndCompile6000Rules(benchmark::State& state) {
  const fs::path file = rule_file();
  for (auto _ : state) {
    auto set = std::make_unique<RuleSet>();
    set->set_report(false);
    auto r = set->load_files({file});
    benchmark::DoNotOptimize(r.rules);
    state.PauseTiming();  // freeing the rules is not part of loading them
    set.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRules));
}
BENCHMARK(BM_LoadAndCompile6000Rules)->Unit(benchmark::kMillisecond);

const RuleSet& loaded(bool indexed) {
  static RuleSet with_index = [] {
    RuleSet s;
    s.set_report(false);
    s.load_files({rule_file()});
    return s;
  }();
  static RuleSet walking = [] {
    RuleSet s = with_index;
    s.set_use_index(false);
    return s;
  }();
  return indexed ? with_index : walking;
}

ItemRecord item(const char* json) {
  std::string error;
  return *nip_tool::item_from_user_json(nlohmann::json::parse(json), &error);
}

const std::vector<std::pair<const char*, ItemRecord>>& typical_items() {
  static const std::vector<std::pair<const char*, ItemRecord>> items = {
      {"magic ring", item(R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"magic","color":"blue",
                            "NTIPAliasFlag":{"identified":true},"NTIPAliasStat":{"fcr":10,"maxmana":20}})")},
      {"rare amulet", item(R"({"NTIPAliasClassID":"amulet","NTIPAliasQuality":"rare","color":"yellow",
                             "NTIPAliasFlag":{"identified":true},
                             "NTIPAliasStat":{"sorceressskills":2,"fcr":10,"strength":12,"lightresist":20,"maxhp":30}})")},
      {"unique helm", item(R"({"NTIPAliasClassID":"shako","NTIPAliasQuality":"unique","color":"gold",
                             "NTIPAliasClass":2,"NTIPAliasIdName":"HARLEQUINCREST","NTIPAliasFlag":{"identified":true},
                             "NTIPAliasStat":{"itemallskills":2,"maxhp":80,"maxmana":80,"defense":141}})")},
      {"white socketed shield", item(R"({"NTIPAliasClassID":"monarch","NTIPAliasQuality":"normal","color":"white",
                                       "NTIPAliasClass":2,"NTIPAliasStat":{"sockets":4,"defense":150}})")},
      {"gold", item(R"({"NTIPAliasClassID":"gold","amount":3000,"color":"white"})")},
      {"unidentified rare", item(R"({"NTIPAliasClassID":"ring","NTIPAliasQuality":"rare","color":"yellow",
                                   "NTIPAliasFlag":{"identified":false}})")},
  };
  return items;
}

void BM_ShouldKeep(benchmark::State& state) {
  const RuleSet& set = loaded(state.range(0) != 0);
  const auto& items = typical_items();
  for (auto _ : state)
    for (const auto& [name, it] : items) benchmark::DoNotOptimize(set.should_keep(it));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
  state.SetLabel(state.range(0) ? "indexed, per 6 items" : "every rule walked, per 6 items");
}
BENCHMARK(BM_ShouldKeep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ShouldPickup(benchmark::State& state) {
  const RuleSet& set = loaded(state.range(0) != 0);
  const auto& items = typical_items();
  for (auto _ : state)
    for (const auto& [name, it] : items) benchmark::DoNotOptimize(set.should_pickup(it));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
  state.SetLabel(state.range(0) ? "indexed, per 6 items" : "every rule walked, per 6 items");
}
BENCHMARK(BM_ShouldPickup)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ShouldId(benchmark::State& state) {
  const RuleSet& set = loaded(true);
  const auto& items = typical_items();
  for (auto _ : state)
    for (const auto& [name, it] : items) benchmark::DoNotOptimize(set.should_id(it));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
}
BENCHMARK(BM_ShouldId)->Unit(benchmark::kMicrosecond);

// One item at a time, so that the slowest of the mix shows.
void BM_ShouldKeepOneItem(benchmark::State& state) {
  const RuleSet& set = loaded(true);
  const auto& [name, it] = typical_items()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.should_keep(it));
    benchmark::DoNotOptimize(set.should_pickup(it));
  }
  state.SetLabel(std::string(name) + ", keep + pickup");
}
BENCHMARK(BM_ShouldKeepOneItem)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Judging many items over 6,000 rules (grindle-nip eval --items): the items as records.
constexpr size_t kBatch = 2000;

const std::vector<ItemRecord>& batch_items() {
  static const std::vector<ItemRecord> items = [] {
    std::vector<ItemRecord> out;
    for (const auto& text : bench::real_world_items(kBatch)) out.push_back(item(text.c_str()));
    return out;
  }();
  return items;
}

// One reading of each item for the three answers.
void BM_JudgeBatch(benchmark::State& state) {
  const RuleSet& set = loaded(true);
  const auto& items = batch_items();
  for (auto _ : state)
    for (const auto& it : items) benchmark::DoNotOptimize(set.judge(it));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
  state.SetLabel("6,000 rules, keep + identify + pickup per item");
}
BENCHMARK(BM_JudgeBatch)->Unit(benchmark::kMillisecond);

// The same answers asked one question at a time: the baseline of BM_JudgeBatch.
void BM_ThreeQuestionsBatch(benchmark::State& state) {
  const RuleSet& set = loaded(true);
  const auto& items = batch_items();
  for (auto _ : state)
    for (const auto& it : items) {
      benchmark::DoNotOptimize(set.should_keep(it));
      benchmark::DoNotOptimize(set.should_id(it));
      benchmark::DoNotOptimize(set.should_pickup(it));
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
  state.SetLabel("6,000 rules, should_keep + should_id + should_pickup per item");
}
BENCHMARK(BM_ThreeQuestionsBatch)->Unit(benchmark::kMillisecond);

const std::string& batch_jsonl() {
  static const std::string text = [] {
    std::string t;
    for (const auto& line : bench::real_world_items(kBatch)) t += line + "\n";
    return t;
  }();
  return text;
}

// The whole of `eval --items`: JSON lines in, one verdict line per item out.
void BM_EvalItemsFile(benchmark::State& state) {
  const RuleSet& set = loaded(true);
  for (auto _ : state) {
    std::istringstream in(batch_jsonl());
    std::ostringstream out, err;
    benchmark::DoNotOptimize(nip_tool::eval_items(set, in, "items.jsonl", out, err));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
  state.SetLabel("6,000 rules, parse + judge + verdict line");
}
BENCHMARK(BM_EvalItemsFile)->Unit(benchmark::kMillisecond);

// Parsing the same lines with the JSON library alone: the floor of BM_EvalItemsFile.
void BM_ParseItemsFileOnly(benchmark::State& state) {
  for (auto _ : state) {
    std::istringstream in(batch_jsonl());
    for (std::string line; std::getline(in, line);) benchmark::DoNotOptimize(nlohmann::json::parse(line));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
  state.SetLabel("nlohmann::json::parse of each line");
}
BENCHMARK(BM_ParseItemsFileOnly)->Unit(benchmark::kMillisecond);

// A rule of about 2 MB naming items by [idname] one after the other.
void BM_LoadLongIdnameChain(benchmark::State& state) {
  std::string line;
  for (size_t n = 0; line.size() < 2'000'000; ++n) line += (n ? " || " : "") + std::string("[idname] == name") + std::to_string(n);
  for (auto _ : state) {
    RuleSet set;
    benchmark::DoNotOptimize(set.add_rule(line));
    set.finish();
  }
  state.SetLabel("2 MB line of [idname] tests joined by ||");
}
BENCHMARK(BM_LoadLongIdnameChain)->Unit(benchmark::kMillisecond);

void BM_GetByNameFuzzy(benchmark::State& state) {
  const char* names[] = {"SHAK0", "GRAND CHARN", "SUPER HEALlNG POTION", "M0NARCH", "PERFECT SKUL"};
  item_data::get_by_name("warm up");
  for (auto _ : state)
    for (const char* n : names) benchmark::DoNotOptimize(item_data::get_by_name(n));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5));
}
BENCHMARK(BM_GetByNameFuzzy)->Unit(benchmark::kMicrosecond);

void BM_GetByNameExact(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(item_data::get_by_name("SHAKO"));
}
BENCHMARK(BM_GetByNameExact);

}  // namespace
}  // namespace grindle::gnip
