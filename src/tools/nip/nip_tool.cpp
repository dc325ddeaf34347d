#include "tools/nip/nip_tool.h"

#include "gnip/rules.h"
#include "tools/nip/item_json.h"
#include "utils/paths.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace grindle::nip_tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: grindle-nip check [FILE|FOLDER]...\n"
    "       grindle-nip eval [FILE|FOLDER]... --item JSON|@FILE\n"
    "  check  loads the rule files as the bot does and prints every line it skips\n"
    "  eval   answers keep / identify / pick up for one item record (JSON text, or @path)\n"
    "  A folder means its .gnip and .nip files (minus .nipignore); no file at all means what the\n"
    "  bot loads from the working folder: config/gnip, or config/default.gnip.\n";

// Files as given; a folder stands for its rule files as the bot collects them (with .nipignore);
// nothing at all for what the bot itself loads: config/gnip, or config/default.gnip.
int load(gnip::RuleSet& set, const std::vector<std::string>& files, std::ostream& out, std::ostream& err,
         gnip::LoadResult& result) {
  std::vector<fs::path> paths;
  std::error_code ec;
  if (files.empty()) {
    paths = gnip::collect_rule_files(grindle::paths::resolve(gnip::kRuleFolder));
    if (paths.empty()) paths.emplace_back(grindle::paths::resolve(gnip::kDefaultRuleFile));
  }
  for (const auto& f : files) {
    if (fs::is_directory(f, ec)) {
      auto found = gnip::collect_rule_files(f);
      if (found.empty()) {
        err << f << ": no .gnip or .nip files\n";
        return 1;
      }
      paths.insert(paths.end(), found.begin(), found.end());
      continue;
    }
    paths.emplace_back(f);
  }
  for (const auto& p : paths) {
    if (!fs::is_regular_file(p, ec)) {
      err << p.generic_string() << ": cannot read the file\n";
      return 1;
    }
  }
  set.set_report(false);
  set.set_show_given_paths(true);
  result = set.load_files(paths);
  for (const auto& e : result.errors) out << e.text() << "\n";
  return 0;
}

const gnip::Rule* rule_of(const gnip::RuleSet& set, const std::string& raw) {
  for (const auto& r : set.rules())
    if (r.expr.raw == raw) return &r;
  return nullptr;
}

void answer(std::ostream& out, const char* question, bool yes, const gnip::RuleSet& set, const std::string& raw) {
  out << fmt::format("{:<9} {}", question, yes ? "yes" : "no");
  if (!raw.empty()) {
    const gnip::Rule* r = rule_of(set, raw);
    out << "  by " << raw;
    if (r) out << fmt::format("  ({}:{})", r->file, r->line);
  }
  out << "\n";
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  if (command == "check") {
    std::vector<std::string> files(args.begin() + 1, args.end());
    gnip::RuleSet set;
    gnip::LoadResult result;
    if (int rc = load(set, files, out, err, result)) return rc;
    out << fmt::format("{} file{}, {} rule{} loaded, {} bad line{}\n", result.files, result.files == 1 ? "" : "s",
                       result.rules, result.rules == 1 ? "" : "s", result.errors.size(),
                       result.errors.size() == 1 ? "" : "s");
    return result.errors.empty() ? 0 : 1;
  }
  if (command == "eval") {
    std::vector<std::string> files;
    std::string item_text;
    bool have_item = false;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--item") {
        if (i + 1 >= args.size()) {
          err << kUsage;
          return 2;
        }
        item_text = args[++i];
        have_item = true;
      } else {
        files.push_back(args[i]);
      }
    }
    if (!have_item) {
      err << kUsage;
      return 2;
    }
    if (!item_text.empty() && item_text[0] == '@') {
      std::ifstream in(item_text.substr(1));
      if (!in) {
        err << item_text.substr(1) << ": cannot read the item file\n";
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      item_text = ss.str();
    }
    nlohmann::json j = nlohmann::json::parse(item_text, nullptr, false);
    if (j.is_discarded()) {
      err << "--item: not valid JSON\n";
      return 2;
    }
    std::string error;
    auto item = item_from_user_json(j, &error);
    if (!item) {
      err << "--item: " << error << "\n";
      return 2;
    }
    gnip::RuleSet set;
    gnip::LoadResult result;
    if (int rc = load(set, files, err, err, result)) return rc;
    auto keep = set.should_keep(*item);
    bool id = set.should_id(*item);
    auto pickup = set.should_pickup(*item);
    answer(out, "keep:", keep.first, set, keep.second);
    answer(out, "identify:", id, set, "");
    answer(out, "pickup:", pickup.first, set, pickup.second);
    return 0;
  }
  err << "unknown command: " << command << "\n" << kUsage;
  return 2;
}

}  // namespace grindle::nip_tool
