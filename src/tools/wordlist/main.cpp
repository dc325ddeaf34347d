// grindle-wordlist <d2data folder> <output file>: writes the OCR dictionary, one word per line.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "word_list.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: grindle-wordlist <d2data folder> <output file>\n");
    return 2;
  }
  try {
    const auto words = grindle::wordlist::build_word_list(argv[1]);
    const std::filesystem::path out_path(argv[2]);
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
    std::printf("grindle-wordlist: %zu words -> %s\n", words.size(), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grindle-wordlist: %s\n", e.what());
    return 1;
  }
  return 0;
}
