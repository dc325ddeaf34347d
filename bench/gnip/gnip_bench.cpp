// Rule loading, the keep and pickup questions over a real-world-sized rule set, and name lookup.
#include "gnip/rules.h"
#include "item_data/item_lookup.h"
#include "rule_corpus.h"
#include "tools/nip/item_json.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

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
