// Rule files: finding them under the rule folder (minus .nipignore) and loading them line by line.
#include "gnip/rules.h"

#include "gnip/rule_check.h"
#include "utils/logger.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace grindle::gnip {

namespace fs = std::filesystem;

namespace {



// The path below "config/" with forward slashes, or the path as given.
std::string display_path(const fs::path& p) {
  std::string s = p.lexically_normal().generic_string();
  for (const std::string marker : {"config/"}) {
    size_t at = s.rfind(marker);
    if (at != std::string::npos && (at == 0 || s[at - 1] == '/')) return s.substr(at + marker.size());
  }
  return s;
}

// fnmatch-style match of one path component: * ? [set] [!set].
bool match_component(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (const char* t = s; *t; ++t)
        if (match_component(p + 1, t)) return true;
      return match_component(p + 1, s + std::char_traits<char>::length(s));
    }
    if (!*s) return false;
    if (*p == '?') continue;
    if (*p == '[') {
      const char* q = p + 1;
      bool negate = *q == '!';
      if (negate) ++q;
      bool found = false;
      const char* start = q;
      while (*q && (*q != ']' || q == start)) {
        if (q[1] == '-' && q[2] && q[2] != ']') {
          found = found || (*s >= q[0] && *s <= q[2]);
          q += 3;
        } else {
          found = found || *s == *q;
          ++q;
        }
      }
      if (!*q) {  // no closing bracket: a literal "["
        if (*s != '[') return false;
        continue;
      }
      if (found == negate) return false;
      p = q;
      continue;
    }
    if (*p != *s) return false;
  }
  return !*s;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!cur.empty() && cur != ".") out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") out.push_back(cur);
  return out;
}

bool match_parts(const std::vector<std::string>& pat, size_t pi, const std::vector<std::string>& path, size_t qi) {
  if (pi == pat.size()) return qi == path.size();
  if (pat[pi] == "**") {
    for (size_t k = qi; k <= path.size(); ++k)
      if (match_parts(pat, pi + 1, path, k)) return true;
    return false;
  }
  if (qi == path.size()) return false;
  return match_component(pat[pi].c_str(), path[qi].c_str()) && match_parts(pat, pi + 1, path, qi + 1);
}

}  // namespace

namespace {
// A rule as a report line shows it: a very long one is cut (the file and line lead to the rest).
std::string shown_rule(const std::string& rule) {
  constexpr size_t kShown = 400;
  if (rule.size() <= kShown) return rule;
  size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(rule[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return rule.substr(0, cut) + fmt::format(" ... ({} more characters)", rule.size() - cut);
}
}  // namespace

std::string LineError::text() const {
  std::string s = fmt::format("{}:{}: {}: {}: {}", file, line, code, message, shown_rule(rule_text));
  if (!hint.empty()) s += " (" + hint + ")";
  return s;
}

std::string LineWarning::text() const {
  return fmt::format("{}:{}: warning: {}: {}: {}", file, line, code, message, shown_rule(rule_text));
}

bool ignore_pattern_matches(const std::string& pattern, const std::string& relative_path) {
  auto pat = components(pattern);
  if (pat.empty()) return false;
  auto path = components(relative_path);
  // Matched at any depth below the rule folder.
  for (size_t start = 0; start < path.size(); ++start)
    if (match_parts(pat, 0, path, start)) return true;
  return false;
}

std::vector<fs::path> collect_rule_files(const fs::path& rule_dir) {
  std::vector<fs::path> gnip, nip;
  std::error_code ec;
  if (!fs::is_directory(rule_dir, ec)) return {};
  for (fs::recursive_directory_iterator it(rule_dir, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (name.ends_with(".gnip"))
      gnip.push_back(it->path());
    else if (name.ends_with(".nip"))
      nip.push_back(it->path());
  }
  std::sort(gnip.begin(), gnip.end());
  std::sort(nip.begin(), nip.end());
  gnip.insert(gnip.end(), nip.begin(), nip.end());

  std::vector<std::string> patterns;
  std::ifstream ignore(rule_dir / ".nipignore");
  for (std::string line; std::getline(ignore, line);) {
    line = text::trim(line);
    if (!line.empty()) patterns.push_back(line);
  }
  std::vector<fs::path> out;
  for (const auto& f : gnip) {
    const std::string rel = f.lexically_relative(rule_dir).generic_string();
    bool skip = std::any_of(patterns.begin(), patterns.end(),
                            [&](const std::string& p) { return ignore_pattern_matches(p, rel); });
    if (!skip) out.push_back(f);
  }
  return out;
}

void RuleSet::load_file(const fs::path& path, LoadResult& result) {
  std::ifstream in(path, std::ios::binary);
  const std::string shown = show_given_paths_ ? path.generic_string() : display_path(path);
  if (!in) {
    LineError e{shown, 0, "GNIP_0x0", "Cannot read the rule file", "", {}};
    if (report_) logger::error(fmt::format("{}:GNIP_0x0:Cannot read the rule file", shown));
    result.errors.push_back(e);
    return;
  }
  int number = 0;
  for (std::string raw_line; std::getline(in, raw_line);) {
    ++number;
    if (number == 1 && raw_line.rfind("\xEF\xBB\xBF", 0) == 0) raw_line.erase(0, 3);
    const std::string line = text::trim(raw_line);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    try {
      if (add_rule(line, shown, number) && collect_warnings_)
        for (auto& w : check_rule(rules_.back().expr))
          result.warnings.push_back({shown, number, std::move(w.code), std::move(w.message), line});
    } catch (const GNipError& e) {
      result.errors.push_back({shown, number, e.error_code(), e.error_message(), line, e.hint()});
      if (report_) logger::error(fmt::format("{}:{}:line {}", shown, e.text(), number));
    } catch (const std::exception& e) {
      result.errors.push_back({shown, number, "GNIP_0x0", e.what(), line, {}});
      if (report_) logger::error(fmt::format("{}:GNIP_0x0:{}:{}:line {}", shown, e.what(), line, number));
    }
  }
}

LoadResult RuleSet::load_files(const std::vector<fs::path>& files) {
  LoadResult result;
  // A file reached twice (a symbolic link beside its target, a folder and a file in it) is
  // loaded once, at its first place.
  std::unordered_map<std::string, std::string> loaded;  // canonical path -> path as given
  int count = 0;
  for (const auto& f : files) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(f, ec);
    const std::string key = ec ? f.lexically_normal().string() : real.string();
    auto [it, fresh] = loaded.emplace(key, f.generic_string());
    if (!fresh) {
      result.duplicates.emplace_back(f.generic_string(), it->second);
      if (report_)
        logger::warning(fmt::format("{} is the same file as {}: loaded once", display_path(f), display_path(it->second)));
      continue;
    }
    ++count;
    load_file(f, result);
  }
  result.files = count;
  finish();
  result.rules = rules_.size();
  if (report_)
    logger::info(fmt::format("Loaded {} nip files with {} total expressions.", result.files, result.rules));
  return result;
}

LoadResult RuleSet::load(const fs::path& rule_dir, const fs::path& default_file) {
  auto files = collect_rule_files(rule_dir);
  if (!files.empty()) return load_files(files);
  logger::warning("No .gnip files in config/nip/, fallback to default.gnip");
  std::error_code ec;
  if (!fs::is_regular_file(default_file, ec))
    throw std::runtime_error("The default rule file " + default_file.string() + " is missing");
  LoadResult r = load_files({default_file});
  r.used_default = true;
  return r;
}

}  // namespace grindle::gnip
