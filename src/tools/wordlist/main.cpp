// grindle-wordlist <d2data folder> <output file>: writes the OCR dictionary, one word per line.
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "word_list.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes the OCR dictionary (one word per line) from the game's data tables.", "grindle-wordlist"};
  std::string data_folder, output;
  app.add_option("d2data", data_folder, "the folder of the game's data tables (JSON)")
      ->required()
      ->check(CLI::ExistingDirectory);
  app.add_option("output", output, "the word list to write")->required();
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;
  try {
    const auto words = grindle::wordlist::build_word_list(data_folder);
    const std::filesystem::path out_path(output);
    if (out_path.has_parent_path()) std::filesystem::create_directories(out_path.parent_path());
    const auto tmp = out_path.string() + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      for (const auto& w : words) out << w << '\n';
      if (!out) {
        std::fprintf(stderr, "grindle-wordlist: cannot write %s\n", tmp.c_str());
        return 1;
      }
    }
    std::filesystem::rename(tmp, out_path);
    std::printf("grindle-wordlist: %zu words -> %s\n", words.size(), output.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grindle-wordlist: %s\n", e.what());
    return 1;
  }
  return 0;
}
