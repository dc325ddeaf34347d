#include "config_fixture.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "test_folder.h"

namespace grindle::testing {
namespace fs = std::filesystem;

void ConfigFolder::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::absolute(fs::path("cfg") / (std::string(info->test_suite_name()) + "." + info->name()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  for (const char* name : {"params.ini", "game.ini", "shop.ini", "transmute.ini"}) {
    fs::copy_file(fs::path(GRINDLE_SOURCE_DIR) / "config" / name, dir_ / name);
  }
  config::Config::set_custom_ini_used(true);
  config::Config::set_config_dir(dir_.string());
  log_start_ = test::read_log().size();
}

std::string ConfigFolder::log_text() const {
  const std::string log = test::read_log();
  return log.size() >= log_start_ ? log.substr(log_start_) : log;
}

void ConfigFolder::TearDown() { config::Config::set_custom_ini_used(true); }

void ConfigFolder::write(const std::string& file_name, const std::string& text) {
  std::ofstream out(file(file_name), std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ConfigFolder::read(const std::string& file_name) const {
  std::ifstream in(file(file_name), std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void ConfigFolder::set(const std::string& file_name, const std::string& section, const std::string& key,
                       const std::optional<std::string>& value) {
  std::istringstream in(read(file_name));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  const std::string header = "[" + section + "]";
  std::size_t sec = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == header) sec = i;
  if (sec == lines.size()) {
    lines.push_back(header);
    sec = lines.size() - 1;
  }
  std::size_t end = sec + 1;
  while (end < lines.size() && !(lines[end].size() > 0 && lines[end][0] == '[')) ++end;
  bool done = false;
  for (std::size_t i = sec + 1; i < end; ++i) {
    const auto eq = lines[i].find('=');
    if (lines[i].empty() || lines[i][0] == '#' || eq == std::string::npos) continue;
    std::string k = lines[i].substr(0, eq);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    if (k != key) continue;
    if (value) {
      lines[i] = key + " = " + *value;
    } else {
      lines.erase(lines.begin() + static_cast<long>(i));
    }
    done = true;
    break;
  }
  if (!done && value) lines.insert(lines.begin() + static_cast<long>(end), key + " = " + *value);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  write(file_name, text);
}

std::shared_ptr<const config::Snapshot> ConfigFolder::load() {
  cfg().reload_data();
  return cfg().snapshot();
}

std::string ConfigFolder::load_error() {
  try {
    cfg().reload_data();
  } catch (const config::ConfigError& e) {
    return e.what();
  }
  return "";
}

}  // namespace grindle::testing
