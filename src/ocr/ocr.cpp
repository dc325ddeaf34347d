#include "ocr/ocr.h"

#include <stdexcept>

#include <fmt/format.h>

#include "ocr/ocr_corrections.h"
#include "ocr/ocr_engine.h"
#include "ocr/ocr_prepare.h"

namespace grindle::ocr {
namespace {

void check_options(const OcrOptions& o) {
  if (o.psm < 0 || o.psm > 13) throw std::invalid_argument(fmt::format("image_to_text: no page segmentation mode {}", o.psm));
  if (o.scale < 0.0) throw std::invalid_argument(fmt::format("image_to_text: negative scale {}", o.scale));
  if (o.threshold < 0 || o.threshold > 255)
    throw std::invalid_argument(fmt::format("image_to_text: threshold {} outside 0..255", o.threshold));
  if (o.model.empty() || o.model.find_first_of("/\\") != std::string::npos || o.model.find("..") != std::string::npos)
    throw std::invalid_argument(fmt::format("image_to_text: \"{}\" is not a model name", o.model));
}

bool single_line_mode(int psm) { return psm == 7 || psm == 8 || psm == 13; }

}  // namespace

std::vector<OcrResult> image_to_text(const std::vector<cv::Mat>& images, const OcrOptions& options) {
  if (images.empty()) return {};
  check_options(options);
  const Dictionary* dict = options.correct_words ? &dictionary(kWordListFile) : nullptr;
  auto& engine = detail::engine_for(kTessdataDir, kConfigFile, options.model, options.word_list);
  engine.begin_call(options.psm);
  if (options.digits_only) engine.set_digits_only();
  std::vector<OcrResult> results;
  results.reserve(images.size());
  for (const auto& image : images) {
    const cv::Mat prepared = prepare_image(image, options);
    auto recognised = engine.recognise(prepared);
    OcrResult r;
    r.original_text = recognised.text;
    std::string text = std::move(recognised.text);
    if (single_line_mode(options.psm)) std::erase(text, '\n');
    if (options.fix_regexps) text = fix_regexps(text);
    if (options.check_known_errors) text = check_known_errors(text);
    if (dict) text = correct_words(text, *dict);
    r.text = std::move(text);
    r.word_confidences = std::move(recognised.word_confidences);
    r.mean_confidence = recognised.mean_confidence;
    results.push_back(std::move(r));
  }
  engine.end_call();
  return results;
}

std::vector<OcrResult> image_to_text(const cv::Mat& image, const OcrOptions& options) {
  return image_to_text(std::vector<cv::Mat>{image}, options);
}

void release_engines() { detail::release_thread_engines(); }

}  // namespace grindle::ocr
