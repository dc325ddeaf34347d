#pragma once
// The OCR service: turns cut-outs of the game screen into text. Each image is prepared (scale,
// erode, crop and pad, threshold, invert), read by Tesseract's LSTM engine with a model trained on
// the game's fonts, then corrected in three passes: character fix-ups by pattern, a table of known
// misreadings and a dictionary correction against the word list.
//
// Files are read below the base folder (utils/paths.h): the models and ocr_config.txt from
// "assets/tessdata", the dictionary from "assets/word_lists/all_words.txt".
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::ocr {

inline constexpr const char* kTessdataDir = "assets/tessdata";
inline constexpr const char* kConfigFile = "assets/tessdata/ocr_config.txt";
inline constexpr const char* kWordListFile = "assets/word_lists/all_words.txt";
inline constexpr const char* kHoverModel = "hover-eng_inconsolata_inv_th_fast";
inline constexpr const char* kGroundModel = "ground-eng_inconsolata_inv_th_fast";

struct OcrResult {
  std::string text;           // the corrected text
  std::string original_text;  // what Tesseract returned
  std::vector<int> word_confidences;  // 0..100, one per recognised word
  double mean_confidence = 0.0;
};

// The call settings; use designated initialisers, e.g. {.psm = 7, .erode = true}.
struct OcrOptions {
  std::string model = kHoverModel;   // Tesseract language (model file name without extension)
  int psm = 3;                       // page segmentation mode: 3 auto, 6 block, 7 line, 13 raw line
  std::string word_list = kWordListFile;  // Tesseract's user_words_file; empty: not set
  double scale = 1.0;                // resize factor (linear); 0 skips the resize
  bool crop_pad = true;              // cut 4 px top/bottom and 5 px left/right, pad 4 px black
  bool erode = false;                // remove bright regions connected to the border
  bool invert = true;                // bitwise not before recognition
  int threshold = 25;                // grey threshold; 0 skips conversion and thresholding
  bool digits_only = false;          // restrict recognition to 0-9
  bool fix_regexps = true;           // character fix-ups
  bool check_known_errors = true;    // known-misreading table
  bool correct_words = true;         // dictionary correction
};

// One result per image, in input order; an empty list gives an empty list. crop_pad, erode and a
// non-zero threshold need 3-channel BGR input; pass a single-channel mask with all three off.
// Faults of the input or the assets throw: std::invalid_argument for an unusable image or
// settings, std::runtime_error for a missing model, configuration or word-list file (the message
// names the file and the data folder).
std::vector<OcrResult> image_to_text(const std::vector<cv::Mat>& images, const OcrOptions& options = {});
std::vector<OcrResult> image_to_text(const cv::Mat& image, const OcrOptions& options = {});

// The engines are kept per thread and per model/word list, opened on first use; each call resets
// every variable a call may set, so a call behaves as with a fresh engine. This closes the calling
// thread's engines (the next call opens new ones); tests and benchmarks use it.
void release_engines();

}  // namespace grindle::ocr
