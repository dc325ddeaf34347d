#pragma once
// Tesseract engines for the OCR service, one per thread and per (data folder, model, word list),
// opened on first use and kept until the thread ends or release_engines() is called. Every call
// starts with begin_call(), which puts back every variable a call may change, so that a reused
// engine behaves as a freshly opened one.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tesseract {
class TessBaseAPI;
}

namespace grindle::ocr::detail {

struct Recognised {
  std::string text;
  std::vector<int> word_confidences;
  int mean_confidence = 0;
};

class Engine {
 public:
  // Opens the model `model` of `data_dir` (LSTM only), reads `config_file` into it and, when
  // `word_list` is not empty, sets user_words_file. Throws std::runtime_error naming the missing
  // file and the data folder.
  Engine(const std::string& data_dir, const std::string& config_file, const std::string& model,
         const std::string& word_list);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Restores the variables to their values right after opening and sets the page segmentation mode.
  void begin_call(int psm);
  // Digits-only recognition for the rest of the call.
  void set_digits_only();
  // Recognises one prepared image (8-bit grey, BGR or BGRA).
  Recognised recognise(const cv::Mat& prepared);
  // Frees the results of the last image.
  void end_call();

  tesseract::TessBaseAPI& api() { return *api_; }

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::vector<std::pair<std::string, std::string>> initial_;  // variable -> value after opening
};

// Keeps Tesseract on the thread that calls it (done before the first engine opens): one engine
// per thread already uses a core each, and Tesseract's own threads only compete with them.
void limit_to_one_thread();

// The calling thread's engine for these settings, opened on first use.
Engine& engine_for(const std::string& data_dir, const std::string& config_file, const std::string& model,
                   const std::string& word_list);
void release_thread_engines();

// The characters a digits-only call blacklists: punctuation, the at sign, both quotes and all
// ASCII letters.
const std::string& digits_only_blacklist();

}  // namespace grindle::ocr::detail
