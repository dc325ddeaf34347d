#include "tools/nip/nip_tool.h"

#include "gnip/rules.h"
#include "tools/nip/item_json.h"
#include "utils/paths.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace grindle::nip_tool {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: grindle-nip check [FILE|FOLDER]...\n"
    "       grindle-nip eval [FILE|FOLDER]... --item JSON|@FILE\n"
    "       grindle-nip eval [FILE|FOLDER]... --items FILE|-\n"
    "  check  loads the rule files as the bot does, prints every line it skips (errors) and every\n"
    "         line that loads but can never do what it seems to say (warnings)\n"
    "  eval   answers keep / identify / pick up for one item record (JSON text, or @path), or for\n"
    "         every record of a file (one JSON object per line, or a JSON array; - reads stdin)\n"
    "  A folder means its .gnip and .nip files (minus .nipignore); no file at all means what the\n"
    "  bot loads from the working folder: config/gnip, or config/default.gnip.\n";

std::string plural(size_t n, const char* word) { return fmt::format("{} {}{}", n, word, n == 1 ? "" : "s"); }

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
        return kExitErrors;
      }
      paths.insert(paths.end(), found.begin(), found.end());
      continue;
    }
    paths.emplace_back(f);
  }
  for (const auto& p : paths) {
    if (!fs::is_regular_file(p, ec)) {
      err << p.generic_string() << ": cannot read the file\n";
      return kExitErrors;
    }
  }
  set.set_report(false);
  set.set_show_given_paths(true);
  result = set.load_files(paths);
  for (const auto& e : result.errors) out << e.text() << "\n";
  return kExitOk;
}

// "by RULE  (FILE:LINE)", or nothing.
std::string by(const gnip::Rule* r) {
  if (!r) return {};
  return fmt::format("  by {}  ({}:{})", r->expr.raw, r->file, r->line);
}

// The JSON text of --item: the text itself, or the file after "@".
std::optional<std::string> item_text(const std::string& arg, std::ostream& err) {
  if (arg.empty() || arg[0] != '@') return arg;
  std::ifstream in(arg.substr(1), std::ios::binary);
  if (!in) {
    err << arg.substr(1) << ": cannot read the item file\n";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parses a record; reports what of it no rule reads. Nothing (and the reason) when unusable.
std::optional<gnip::ItemRecord> read_item(const nlohmann::json& j, const std::string& where, std::ostream& err,
                                          std::string& error) {
  auto item = item_from_user_json(j, &error);
  if (!item) return std::nullopt;
  for (const auto& part : unread_parts(j)) err << where << ": " << part << " (not read)\n";
  return item;
}

int eval_one(const gnip::RuleSet& set, const std::string& arg, std::ostream& out, std::ostream& err) {
  auto text = item_text(arg, err);
  if (!text) return kExitUsage;
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded()) {
    err << "--item: not valid JSON\n";
    return kExitUsage;
  }
  std::string error;
  auto item = read_item(j, "--item", err, error);
  if (!item) {
    err << "--item: " << error << "\n";
    return kExitUsage;
  }
  const gnip::Verdict v = set.judge(*item);
  out << fmt::format("{:<9} {}{}\n", "keep:", v.keep ? "yes" : "no", by(v.keep_rule));
  out << fmt::format("{:<9} {}\n", "identify:", v.identify ? "yes" : "no");
  out << fmt::format("{:<9} {}{}\n", "pickup:", v.pickup ? "yes" : "no", by(v.pickup_rule));
  return kExitOk;
}

}  // namespace

std::string verdict_line(const std::string& label, const gnip::Verdict& v) {
  return fmt::format("{}: keep {}{}; identify {}; pickup {}{}", label, v.keep ? "yes" : "no", by(v.keep_rule),
                     v.identify ? "yes" : "no", v.pickup ? "yes" : "no", by(v.pickup_rule));
}

int eval_items(const gnip::RuleSet& set, std::istream& in, const std::string& name, std::ostream& out,
               std::ostream& err) {
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  size_t bad = 0, judged = 0;
  auto judge = [&](const nlohmann::json& j, const std::string& label) {
    std::string error;
    auto item = read_item(j, fmt::format("{}: {}", name, label), err, error);
    if (!item) {
      out << label << ": not judged: " << error << "\n";
      ++bad;
      return;
    }
    out << verdict_line(label, set.judge(*item)) << "\n";
    ++judged;
  };
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '[') {
    // One JSON array of records: "item N".
    nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
    if (all.is_discarded() || !all.is_array()) {
      err << name << ": not a valid JSON array of item records\n";
      return kExitErrors;
    }
    for (size_t i = 0; i < all.size(); ++i) judge(all[i], fmt::format("item {}", i + 1));
  } else {
    // One record per line: "line N"; blank lines are skipped.
    std::istringstream lines(text);
    size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      const std::string label = fmt::format("line {}", number);
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_discarded()) {
        out << label << ": not judged: not valid JSON\n";
        ++bad;
        continue;
      }
      judge(j, label);
    }
  }
  err << fmt::format("{} judged, {} not judged\n", plural(judged, "item"), bad);
  return bad ? kExitErrors : kExitOk;
}

int check(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  gnip::RuleSet set;
  set.set_collect_warnings(true);
  gnip::LoadResult result;
  if (int rc = load(set, options.paths, out, err, result)) return rc;
  for (const auto& w : result.warnings)
    out << w.text() << "\n";
  for (const auto& [path, same] : result.duplicates) out << path << ": the same file as " << same << ", loaded once\n";
  std::string summary = fmt::format("{}, {} loaded, {}", plural(static_cast<size_t>(result.files), "file"),
                                    plural(result.rules, "rule"), plural(result.errors.size(), "bad line"));
  if (!result.warnings.empty()) summary += ", " + plural(result.warnings.size(), "warning");
  out << summary << "\n";
  if (!result.errors.empty()) return kExitErrors;
  return result.warnings.empty() ? kExitOk : kExitWarnings;
}

int eval(const EvalOptions& options, std::ostream& out, std::ostream& err) {
  if (options.item.has_value() == options.items.has_value()) {
    err << "eval needs one of --item and --items\n" << kUsage;
    return kExitUsage;
  }
  std::optional<std::ifstream> file;
  if (options.items && *options.items != "-") {
    file.emplace(*options.items, std::ios::binary);
    if (!*file) {
      err << *options.items << ": cannot read the item file\n";
      return kExitErrors;
    }
  }
  gnip::RuleSet set;  // loaded once for every item
  gnip::LoadResult result;
  if (int rc = load(set, options.paths, err, err, result)) return rc;
  if (options.item) return eval_one(set, *options.item, out, err);
  if (file) return eval_items(set, *file, *options.items, out, err);
  return eval_items(set, std::cin, "stdin", out, err);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "-h" || args[0] == "--help") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? kExitUsage : kExitOk;
  }
  const std::string command = args[0];
  if (command == "check") return check(CheckOptions{{args.begin() + 1, args.end()}}, out, err);
  if (command == "eval") {
    EvalOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--item" || args[i] == "--items") {
        if (i + 1 >= args.size()) {
          err << kUsage;
          return kExitUsage;
        }
        (args[i] == "--item" ? options.item : options.items) = args[i + 1];
        ++i;
      } else {
        options.paths.push_back(args[i]);
      }
    }
    return eval(options, out, err);
  }
  err << "unknown command: " << command << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace grindle::nip_tool
