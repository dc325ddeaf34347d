#include "ocr/ocr_engine.h"
#include "utils/paths.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#ifdef GRINDLE_OCR_OPENMP
#include <omp.h>
#endif

namespace grindle::ocr::detail {
namespace {

// Every variable that a call may set after the engine is open.
constexpr const char* kCallVariables[] = {"tessedit_char_blacklist", "tessedit_char_whitelist",
                                          "classify_bln_numeric_mode", "tessedit_pageseg_mode"};

using Key = std::tuple<std::string, std::string, std::string, std::string>;

std::map<Key, std::unique_ptr<Engine>>& thread_engines() {
  thread_local std::map<Key, std::unique_ptr<Engine>> engines;
  return engines;
}

void require_file(const std::filesystem::path& file, const char* what, const std::string& data_dir) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    throw std::runtime_error(fmt::format("OCR {} \"{}\" not found (data folder \"{}\", base folder \"{}\")",
                                         what, file.string(), data_dir, paths::base_folder().string()));
}

}  // namespace

void limit_to_one_thread() {
  static std::once_flag once;
  std::call_once(once, [] {
#ifdef GRINDLE_OCR_OPENMP
    // Tesseract parallelises its network layers with OpenMP (four threads). OMP_THREAD_LIMIT is
    // read once when the OpenMP runtime loads, before main; allowing no active parallel level is
    // the same limit set at run time: every parallel region runs on the calling thread.
    omp_set_max_active_levels(0);
#endif
  });
}

const std::string& digits_only_blacklist() {
  static const std::string chars = [] {
    std::string s = ".,!?#$%&*()<>_-+=/:;@'\"";
    for (char c = 'a'; c <= 'z'; ++c) s += c;
    for (char c = 'A'; c <= 'Z'; ++c) s += c;
    return s;
  }();
  return chars;
}

Engine::Engine(const std::string& data_dir, const std::string& config_file, const std::string& model,
               const std::string& word_list)
    : api_(std::make_unique<tesseract::TessBaseAPI>()) {
  limit_to_one_thread();
  // Relative names are below the base folder; messages name the folder as it was given.
  const std::string dir = paths::resolve(data_dir).string();
  const auto model_file = std::filesystem::path(dir) / (model + ".traineddata");
  require_file(model_file, "model file", data_dir);
  std::string config = paths::resolve(config_file).string();
  require_file(config, "configuration file", data_dir);
  std::vector<std::string> names, values;
  if (!word_list.empty()) {
    const std::string words = paths::resolve(word_list).string();
    require_file(words, "word list", data_dir);
    // user_words_file is read while the engine opens, so it goes in with Init.
    names.emplace_back("user_words_file");
    values.push_back(words);
  }
  char* configs[] = {config.data()};
  if (api_->Init(dir.c_str(), model.c_str(), tesseract::OEM_LSTM_ONLY, configs, 1, &names, &values,
                 false) != 0)
    throw std::runtime_error(fmt::format("OCR model \"{}\" could not be opened from the data folder \"{}\" ({})",
                                         model, data_dir, model_file.string()));
  for (const char* name : kCallVariables) {
    std::string v;
    if (api_->GetVariableAsString(name, &v)) initial_.emplace_back(name, v);
  }
}

Engine::~Engine() {
  if (api_) api_->End();
}

void Engine::begin_call(int psm) {
  for (const auto& [name, value] : initial_) api_->SetVariable(name.c_str(), value.c_str());
  api_->SetPageSegMode(static_cast<tesseract::PageSegMode>(psm));
}

void Engine::set_digits_only() {
  api_->SetVariable("tessedit_char_blacklist", digits_only_blacklist().c_str());
  api_->SetVariable("tessedit_char_whitelist", "0123456789");
  api_->SetVariable("classify_bln_numeric_mode", "1");
}

Recognised Engine::recognise(const cv::Mat& prepared) {
  cv::Mat pixels;
  switch (prepared.channels()) {
    case 1: pixels = prepared; break;
    case 3: cv::cvtColor(prepared, pixels, cv::COLOR_BGR2RGB); break;
    case 4: cv::cvtColor(prepared, pixels, cv::COLOR_BGRA2RGB); break;
    default: throw std::invalid_argument(fmt::format("image_to_text: unsupported channel count {}", prepared.channels()));
  }
  if (!pixels.isContinuous()) pixels = pixels.clone();
  api_->SetImage(pixels.data, pixels.cols, pixels.rows, pixels.channels(), static_cast<int>(pixels.step));
  Recognised r;
  if (char* text = api_->GetUTF8Text()) {
    r.text = text;
    delete[] text;
  }
  if (int* conf = api_->AllWordConfidences()) {
    for (int* c = conf; *c != -1; ++c) r.word_confidences.push_back(*c);
    delete[] conf;
  }
  r.mean_confidence = api_->MeanTextConf();
  return r;
}

void Engine::end_call() { api_->Clear(); }

Engine& engine_for(const std::string& data_dir, const std::string& config_file, const std::string& model,
                   const std::string& word_list) {
  Key key{paths::resolve(data_dir).string(), paths::resolve(config_file).string(), model,
          word_list.empty() ? std::string() : paths::resolve(word_list).string()};
  auto& engines = thread_engines();
  auto it = engines.find(key);
  if (it == engines.end())
    it = engines.emplace(key, std::make_unique<Engine>(data_dir, config_file, model, word_list)).first;
  return *it->second;
}

void release_thread_engines() { thread_engines().clear(); }

}  // namespace grindle::ocr::detail
