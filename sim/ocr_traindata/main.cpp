// grindle-ocr-traindata: line pictures for training the OCR models, made from the simulated
// game's item text and prepared exactly as the readers prepare them for Tesseract.
//
//   grindle-ocr-traindata --kind hover|ground --seed N --lines N --d2data DIR --out PREFIX
//   grindle-ocr-traindata --threshold-tif FILE.tif
//
// Writes PREFIX.tif (one line per page), PREFIX.box (Tesseract's WordStr boxes, one line per
// page, in that page's coordinates) and PREFIX.gt.tsv (text height and text of each page).
// "tesseract PREFIX.tif PREFIX --psm 7 lstm.train" turns them into PREFIX.lstmf.
// --threshold-tif binarises the pages of a dark-on-light picture (text2image's) in place as the
// readers' preparation does (invert, grey threshold 25, invert), boxes unchanged.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <opencv2/freetype.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ocr/ocr.h"
#include "ocr/ocr_prepare.h"
#include "sim/render/item_text.h"
#include "sim/ocr_samples/ocr_samples.h"

namespace {

using namespace grindle;

struct Args {
  std::string kind, d2data, out;
  std::uint64_t seed = 1;
  int lines = 1000;
  int sample_png = 0;  // this many pages stacked into PREFIX.sample.png, for a look
};

[[noreturn]] void usage(const char* why) {
  std::cerr << "grindle-ocr-traindata: " << why
            << "\nusage: grindle-ocr-traindata --kind hover|ground --seed N --lines N --d2data DIR --out PREFIX\n";
  std::exit(2);
}

Args parse(int argc, char** argv) {
  Args a;
  for (int i = 1; i < argc; ++i) {
    const std::string k = argv[i];
    if (i + 1 >= argc) usage(("missing value after " + k).c_str());
    const std::string v = argv[++i];
    try {
      if (k == "--kind") a.kind = v;
      else if (k == "--seed") a.seed = std::stoull(v);
      else if (k == "--lines") a.lines = std::stoi(v);
      else if (k == "--d2data") a.d2data = v;
      else if (k == "--out") a.out = v;
      else if (k == "--sample-png") a.sample_png = std::stoi(v);
      else usage(("unknown option " + k).c_str());
    } catch (const std::logic_error&) {
      usage(("not a number: " + v).c_str());
    }
  }
  if (a.kind != "hover" && a.kind != "ground") usage("--kind must be hover or ground");
  if (a.d2data.empty() || a.out.empty()) usage("--d2data and --out are required");
  if (a.lines <= 0) usage("--lines must be positive");
  return a;
}

// Dark text on white after preparation; the box of its dark pixels inside `area`.
cv::Rect dark_box(const cv::Mat& prepared, const cv::Rect& area) {
  cv::Mat nz;
  cv::findNonZero(prepared(area) < 128, nz);
  if (nz.empty()) return {};
  cv::Rect r = cv::boundingRect(nz);
  r.x += area.x;
  r.y += area.y;
  return r;
}

struct Writer {
  std::vector<cv::Mat> pages;
  std::ofstream box, gt;
  explicit Writer(const std::string& prefix) : box(prefix + ".box"), gt(prefix + ".gt.tsv") {
    if (!box || !gt) throw std::runtime_error("cannot write " + prefix + ".box / .gt.tsv");
  }
  // One page: `page` (grey, dark text on white) whose text lies in `ink`.
  void add(const cv::Mat& page, cv::Rect ink, const std::string& text, int text_height) {
    const int n = static_cast<int>(pages.size());
    const int h = page.rows;
    // Tesseract's boxes count rows from the bottom.
    const int l = ink.x, b = h - (ink.y + ink.height), r = ink.x + ink.width, t = h - ink.y;
    box << "WordStr " << l << ' ' << b << ' ' << r << ' ' << t << ' ' << n << " #" << text << '\n';
    box << "\t " << r << ' ' << b << ' ' << r + 1 << ' ' << t << ' ' << n << '\n';
    gt << text_height << '\t' << text << '\n';
    pages.push_back(page);
  }
};

// The gold amount of the inventory: digits in the panel font, read by the hover model after
// its own preparation (scale 1.2, threshold 76, not inverted: light digits on black).
struct GoldDigits {
  cv::Ptr<cv::freetype::FreeType2> sans = cv::freetype::createFreeType2();
  GoldDigits() { sans->loadFontData("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0); }
  cv::Mat make(const std::string& digits, int height, std::mt19937_64& rng) {
    int base = 0;
    const cv::Size ts = sans->getTextSize(digits, height, -1, &base);
    cv::Mat img(ts.height + height, ts.width + height, CV_8UC3, cv::Scalar(12, 14, 16));
    const int v = std::uniform_int_distribution<int>(170, 225)(rng);
    sans->putText(img, digits, cv::Point(height / 2, height / 2 + ts.height), height, cv::Scalar(v, v, v), -1,
                  cv::LINE_AA, true);
    return sim::render::as_captured(img, sim::Realism{}, rng(), 0);
  }
};

}  // namespace

int threshold_tif(const std::string& file) {
  std::vector<cv::Mat> pages;
  if (!cv::imreadmulti(file, pages, cv::IMREAD_GRAYSCALE) || pages.empty()) {
    std::cerr << "grindle-ocr-traindata: cannot read " << file << "\n";
    return 1;
  }
  for (auto& p : pages) cv::threshold(p, p, 255 - 25 - 1, 255, cv::THRESH_BINARY);
  if (!cv::imwritemulti(file, pages)) {
    std::cerr << "grindle-ocr-traindata: cannot write " << file << "\n";
    return 1;
  }
  std::cout << "grindle-ocr-traindata: " << pages.size() << " pages of " << file << " thresholded\n";
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--threshold-tif") return threshold_tif(argv[2]);
  const Args a = parse(argc, argv);
  try {
    std::mt19937_64 rng(a.seed * 0x9E3779B97F4A7C15ULL + (a.kind == "hover" ? 1 : 2));
    sim::render::ItemTextPainter painter;
    const sim::render::TextVocabulary vocabulary(a.d2data);
    Writer w(a.out);
    std::uniform_real_distribution<double> u(0, 1);
    GoldDigits gold;
    while (static_cast<int>(w.pages.size()) < a.lines) {
      sim::render::SampleOptions so;
      so.realism.noise_stddev = 0.5 + 2.5 * u(rng);
      so.realism.brightness_jitter = 0.06;
      if (a.kind == "hover") {
        if (u(rng) < 0.04) {
          // Gold amounts: as the gold reader prepares them, and inverted too.
          const std::string digits = vocabulary.number(rng);
          const int h = std::uniform_int_distribution<int>(14, 24)(rng);
          const cv::Mat prepared = ocr::prepare_image(
              gold.make(digits, h, rng), {.psm = 13, .scale = 1.2, .crop_pad = false, .invert = u(rng) < 0.5,
                                          .threshold = 76});
          cv::Mat nz;
          const bool light_on_dark = cv::mean(prepared)[0] < 128;
          cv::findNonZero(light_on_dark ? prepared > 128 : prepared < 128, nz);
          if (nz.empty()) continue;
          w.add(prepared, cv::boundingRect(nz), digits, h);
          continue;
        }
        auto s = sim::render::make_tooltip_sample(painter, vocabulary, rng, so);
        if (u(rng) < 0.06) cv::blur(s.image, s.image, cv::Size(3, 3));  // menu text of blurred screens
        const cv::Mat prepared = ocr::prepare_image(s.image, {.psm = 6});
        // Preparation cuts 5 columns and 4 rows and pads 4: image x becomes x - 1, y stays.
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
          if (s.line_ink[i].empty()) continue;
          cv::Rect band = s.line_ink[i];
          band.x -= 1;
          band.y -= 1;
          band.height += 2;
          band.x -= 2;
          band.width += 4;
          band &= cv::Rect(0, 0, prepared.cols, prepared.rows);
          const cv::Rect ink = dark_box(prepared, band);
          if (ink.empty()) continue;
          // The page: the line with what lies around it, as Tesseract cuts a line with padding.
          const int m = 6;
          cv::Rect page_r(ink.x - m, ink.y - m, ink.width + 2 * m, ink.height + 2 * m);
          page_r &= cv::Rect(0, 0, prepared.cols, prepared.rows);
          cv::Mat page(ink.height + 2 * m, ink.width + 2 * m, CV_8UC1, cv::Scalar(255));
          const cv::Point at(page_r.x - (ink.x - m), page_r.y - (ink.y - m));
          prepared(page_r).copyTo(page(cv::Rect(at, page_r.size())));
          w.add(page, cv::Rect(m, m, ink.width, ink.height), s.lines[i], s.text_height);
        }
      } else {
        const auto s = sim::render::make_label_sample(painter, vocabulary, rng, so);
        const cv::Mat prepared = ocr::prepare_image(s.image, {.psm = 7, .erode = true});
        const cv::Rect ink = dark_box(prepared, cv::Rect(0, 0, prepared.cols, prepared.rows));
        if (ink.empty()) continue;
        w.add(prepared, ink, s.text, s.text_height);
      }
    }
    if (!cv::imwritemulti(a.out + ".tif", w.pages)) throw std::runtime_error("cannot write " + a.out + ".tif");
    if (a.sample_png > 0) {
      int width = 0, height = 0;
      const int n = std::min<int>(a.sample_png, static_cast<int>(w.pages.size()));
      for (int i = 0; i < n; ++i) {
        width = std::max(width, w.pages[i].cols);
        height += w.pages[i].rows + 2;
      }
      cv::Mat sheet(height, width, CV_8UC1, cv::Scalar(128));
      for (int i = 0, y = 0; i < n; y += w.pages[i].rows + 2, ++i)
        w.pages[i].copyTo(sheet(cv::Rect(0, y, w.pages[i].cols, w.pages[i].rows)));
      cv::imwrite(a.out + ".sample.png", sheet);
    }
    std::cout << "grindle-ocr-traindata: " << w.pages.size() << " " << a.kind << " lines in " << a.out
              << ".tif (vocabulary of " << vocabulary.size() << " names and patterns)\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "grindle-ocr-traindata: " << e.what() << "\n";
    return 1;
  }
}
