#include "ocr_text_images.h"

#include <filesystem>
#include <stdexcept>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

namespace grindle::ocr::testing {
namespace fs = std::filesystem;

void link_ocr_assets() {
  const fs::path src = fs::path(GRINDLE_SOURCE_DIR) / "assets";
  fs::create_directories("assets");
  for (const char* sub : {"tessdata", "word_lists"}) {
    const fs::path link = fs::path("assets") / sub;
    std::error_code ec;
    if (fs::is_symlink(link, ec)) continue;
    fs::create_directory_symlink(src / sub, link);
  }
}

namespace {

cv::Ptr<cv::freetype::FreeType2> load(const char* file) {
  auto f = cv::freetype::createFreeType2();
  f->loadFontData(file, 0);
  return f;
}

// Inconsolata for tooltips and labels, DejaVu Sans for the plainer text of the panels.
cv::Ptr<cv::freetype::FreeType2> font(bool plain = false) {
  thread_local cv::Ptr<cv::freetype::FreeType2> mono = load(GRINDLE_INCONSOLATA_FONT);
  thread_local cv::Ptr<cv::freetype::FreeType2> sans = load(GRINDLE_DEJAVU_FONT);
  return plain ? sans : mono;
}

// The text drawn on black and cut to the bounding box of its pixels, so that callers place
// glyphs exactly (FreeType's reported sizes leave out accents and descenders unevenly).
cv::Mat render_line(const std::string& text, int height, const cv::Scalar& colour, bool plain = false) {
  int base = 0;
  const auto sz = font(plain)->getTextSize(text, height, -1, &base);
  cv::Mat canvas(sz.height + 2 * height, sz.width + 2 * height, CV_8UC3, cv::Scalar::all(0));
  font(plain)->putText(canvas, text, cv::Point(height, height), height, colour, -1, cv::LINE_AA, false);
  cv::Mat grey, nz;
  cv::cvtColor(canvas, grey, cv::COLOR_BGR2GRAY);
  cv::findNonZero(grey, nz);
  if (nz.empty()) throw std::runtime_error("nothing drawn for '" + text + "'");
  return canvas(cv::boundingRect(nz)).clone();
}

// Draws `glyphs` (text on black) onto `img` at `at`, keeping the brighter pixel.
void blit(cv::Mat& img, const cv::Mat& glyphs, cv::Point at) {
  cv::Mat dst = img(cv::Rect(at, glyphs.size()));
  cv::max(dst, glyphs, dst);
}

}  // namespace

cv::Mat tooltip_block(const std::vector<std::string>& lines, const std::vector<cv::Scalar>& colours,
                      int text_height) {
  const int line_h = text_height + text_height / 3;
  std::vector<cv::Mat> rendered;
  int width = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    rendered.push_back(render_line(lines[i], text_height, colours.empty() ? cv::Scalar(230, 230, 230)
                                                                          : colours[i % colours.size()]));
    width = std::max(width, rendered.back().cols);
  }
  cv::Mat img(static_cast<int>(lines.size()) * line_h + 2 * text_height, width + 2 * text_height, CV_8UC3,
              cv::Scalar(8, 8, 10));
  for (size_t i = 0; i < rendered.size(); ++i) {
    const auto& g = rendered[i];
    // Centred, glyphs standing on the line's baseline area.
    const int top = text_height + static_cast<int>(i) * line_h + (line_h - g.rows) / 2;
    blit(img, g, cv::Point((img.cols - g.cols) / 2, top));
  }
  return img;
}

cv::Mat ground_label(const std::string& text, const cv::Scalar& colour, int text_height) {
  const cv::Mat g = render_line(text, text_height, colour);
  const int margin = 7, pad = text_height / 2;
  // The label box, then a margin of bright ground around it that erode-to-black removes.
  cv::Mat img(g.rows + 2 * (margin + pad), g.cols + 2 * (margin + pad), CV_8UC3, cv::Scalar(60, 90, 110));
  cv::rectangle(img, cv::Rect(margin, margin, img.cols - 2 * margin, img.rows - 2 * margin), cv::Scalar(5, 5, 5),
                cv::FILLED);
  blit(img, g, cv::Point(margin + pad, margin + pad));
  return img;
}

cv::Mat gold_amount(const std::string& digits, int text_height) {
  const cv::Mat g = render_line(digits, text_height, cv::Scalar(200, 200, 200), true);
  cv::Mat img(g.rows + text_height, g.cols + text_height, CV_8UC3, cv::Scalar(12, 14, 16));
  blit(img, g, cv::Point(text_height / 2, text_height / 2));
  return img;
}

}  // namespace grindle::ocr::testing
