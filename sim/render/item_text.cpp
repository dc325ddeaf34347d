#include "sim/render/item_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

namespace grindle::sim::render {
namespace {

constexpr std::array<std::string_view, 8> kNames{"white", "gray", "blue", "green", "yellow", "gold", "orange", "red"};

// Chosen inside config/game.ini's HSV ranges (OpenCV hue 0..180): white V >= 200 and S <= 25;
// gray S <= 30, V 80..170; blue H 110..125; green H 50..70; yellow H 25..35; gold H 18..28,
// S >= 80; orange H 10..20; red H around 0.
constexpr std::array<std::array<double, 3>, 8> kBgr{{
    {226, 226, 226},  // white
    {138, 138, 138},  // gray
    {240, 128, 104},  // blue (H 115, S 145)
    {24, 222, 24},    // green (H 60)
    {90, 250, 250},   // yellow (H 30, S 163)
    {118, 196, 212},  // gold (H 25, S 113)
    {0, 138, 250},    // orange (H 16)
    {40, 40, 230},    // red (H 0)
}};

const char* inconsolata_path() {
  static const std::array<const char*, 2> candidates{"/usr/share/fonts/truetype/inconsolata/Inconsolata.otf",
                                                     "/usr/share/fonts/opentype/inconsolata/Inconsolata.otf"};
  for (const char* p : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  throw std::runtime_error(
      "font file missing: /usr/share/fonts/truetype/inconsolata/Inconsolata.otf (install the package "
      "fonts-inconsolata, see scripts/install-deps.sh)");
}

void fill_box(cv::Mat& img, const cv::Scalar& colour) { img.setTo(colour); }

}  // namespace

cv::Scalar bgr(ItemColour colour) {
  const auto& c = kBgr.at(static_cast<std::size_t>(colour));
  return cv::Scalar(c[0], c[1], c[2]);
}

std::optional<ItemColour> colour_by_name(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<ItemColour>(i);
  return std::nullopt;
}

std::string_view colour_name(ItemColour colour) { return kNames.at(static_cast<std::size_t>(colour)); }

struct ItemTextPainter::Face {
  cv::Ptr<cv::freetype::FreeType2> ft;
  mutable std::map<int, int> cap_heights;
};

ItemTextPainter::ItemTextPainter() : face_(std::make_unique<Face>()) {
  face_->ft = cv::freetype::createFreeType2();
  face_->ft->loadFontData(inconsolata_path(), 0);
}

ItemTextPainter::~ItemTextPainter() = default;

int ItemTextPainter::text_width(const std::string& text, int text_height) const {
  if (text.empty()) return 0;
  int baseline = 0;
  return face_->ft->getTextSize(text, text_height, -1, &baseline).width;
}

int ItemTextPainter::cap_height(int text_height) const {
  auto it = face_->cap_heights.find(text_height);
  if (it != face_->cap_heights.end()) return it->second;
  // Measured from the ink of a capital drawn on a baseline.
  const int size = text_height * 3;
  cv::Mat canvas(size, size, CV_8UC3, cv::Scalar::all(0));
  const int baseline = text_height * 2;
  face_->ft->putText(canvas, "H", cv::Point(2, baseline), text_height, cv::Scalar::all(255), -1, cv::LINE_AA, true);
  cv::Mat grey, nz;
  cv::cvtColor(canvas, grey, cv::COLOR_BGR2GRAY);
  cv::findNonZero(grey > 96, nz);
  const int h = nz.empty() ? text_height * 62 / 100 : baseline - cv::boundingRect(nz).y;
  face_->cap_heights[text_height] = h;
  return h;
}

void ItemTextPainter::draw_text(cv::Mat& img, const std::string& text, int x, int baseline, int text_height,
                                const cv::Scalar& colour) const {
  if (text.empty()) return;
  face_->ft->putText(img, text, cv::Point(x, baseline), text_height, colour, -1, cv::LINE_AA, true);
}

cv::Size ItemTextPainter::tooltip_size(const std::vector<TextLine>& lines, const TooltipStyle& s) const {
  int width = 0;
  for (const auto& l : lines) width = std::max(width, text_width(l.text, s.text_height));
  const int spacing = s.line_spacing > 0 ? s.line_spacing : s.text_height * 5 / 4;
  const int n = static_cast<int>(lines.size());
  const int height = 2 * s.margin_y + cap_height(s.text_height) + std::max(0, n - 1) * spacing + s.text_height / 4;
  return {std::max(s.min_width, width + 2 * s.margin_x), height};
}

cv::Mat ItemTextPainter::tooltip(const std::vector<TextLine>& lines, const TooltipStyle& s) const {
  const cv::Size size = tooltip_size(lines, s);
  cv::Mat img(size, CV_8UC3);
  fill_box(img, s.box);
  const int spacing = s.line_spacing > 0 ? s.line_spacing : s.text_height * 5 / 4;
  int baseline = s.margin_y + cap_height(s.text_height);
  for (const auto& l : lines) {
    const int w = text_width(l.text, s.text_height);
    const cv::Scalar colour = l.colour == ItemColour::white && s.white ? *s.white : bgr(l.colour);
    draw_text(img, l.text, (size.width - w) / 2, baseline, s.text_height, colour);
    baseline += spacing;
  }
  return img;
}

cv::Rect ItemTextPainter::draw_tooltip(cv::Mat& frame, cv::Point anchor, const std::vector<TextLine>& lines,
                                       const TooltipStyle& style) const {
  const cv::Mat box = tooltip(lines, style);
  cv::Rect r(anchor.x, anchor.y - box.rows, box.cols, box.rows);
  r.x = std::clamp(r.x, 0, std::max(0, frame.cols - r.width));
  r.y = std::clamp(r.y, 0, std::max(0, frame.rows - r.height));
  const cv::Rect inside = r & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty()) return {};
  box(cv::Rect(inside.x - r.x, inside.y - r.y, inside.width, inside.height)).copyTo(frame(inside));
  return inside;
}

cv::Size ItemTextPainter::label_size(const std::string& text, const LabelStyle& s) const {
  const int h = std::clamp(cap_height(s.text_height) + 2 * s.pad_y + s.text_height / 8, kMinLabelBoxHeight,
                           kMaxLabelBoxHeight);
  return {text_width(text, s.text_height) + 2 * s.pad_x, h};
}

cv::Mat ItemTextPainter::label(const std::string& text, ItemColour colour, const LabelStyle& s) const {
  const cv::Size size = label_size(text, s);
  cv::Mat img(size, CV_8UC3);
  fill_box(img, s.box);
  const int cap = cap_height(s.text_height);
  // Capitals centred in the box.
  const int baseline = (size.height + cap) / 2;
  draw_text(img, text, s.pad_x, baseline, s.text_height, bgr(colour));
  return img;
}

cv::Rect ItemTextPainter::draw_label(cv::Mat& frame, cv::Point top_centre, const std::string& text,
                                     ItemColour colour, const LabelStyle& style) const {
  const cv::Mat box = label(text, colour, style);
  const cv::Rect r(top_centre.x - box.cols / 2, top_centre.y, box.cols, box.rows);
  const cv::Rect inside = r & cv::Rect(0, 0, frame.cols, frame.rows);
  if (inside.empty()) return {};
  box(cv::Rect(inside.x - r.x, inside.y - r.y, inside.width, inside.height)).copyTo(frame(inside));
  return inside;
}

cv::Mat as_captured(const cv::Mat& img, const Realism& realism, std::uint64_t seed, std::uint64_t frame_number) {
  cv::Mat out;
  // The same kinds of jitter and noise as the game's frames, drawn here per picture: the frame
  // realism keeps noise banks per frame size, which suits one size, not thousands of small boxes.
  cv::RNG rng(seed * 0x9E3779B97F4A7C15ULL + frame_number * 0xBF58476D1CE4E5B9ULL + 1);
  const double gain = 1.0 + rng.uniform(-realism.brightness_jitter, realism.brightness_jitter + 1e-12);
  img.convertTo(out, CV_16SC3, gain);
  if (realism.noise_stddev > 0) {
    cv::Mat noise(img.size(), CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(realism.noise_stddev));
    out += noise;
  }
  out.convertTo(out, img.type());
  return out;
}

}  // namespace grindle::sim::render
