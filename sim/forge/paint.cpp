#include "sim/forge/paint.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>

#include <opencv2/freetype.hpp>
#include <opencv2/imgproc.hpp>

namespace grindle::forge {

std::string font_path(Font font) {
  struct Choice {
    const char* path;
    const char* package;
  };
  static const std::array<Choice, 4> files{{
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts-dejavu-core"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "fonts-dejavu-core"},
      {"/usr/share/fonts/truetype/inconsolata/Inconsolata.otf", "fonts-inconsolata"},
  }};
  const Choice& c = files.at(static_cast<std::size_t>(font));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(c.path, ec)) {
    throw std::runtime_error(std::string("font file missing: ") + c.path + " (install the package " + c.package +
                             ", see scripts/install-deps.sh)");
  }
  return c.path;
}

std::uint64_t stable_hash(const std::string& text, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ull ^ (seed * 1099511628211ull);
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

struct Painter::Fonts {
  std::array<cv::Ptr<cv::freetype::FreeType2>, 4> ft;
  cv::freetype::FreeType2& get(Font f) {
    auto& p = ft.at(static_cast<std::size_t>(f));
    if (!p) {
      p = cv::freetype::createFreeType2();
      p->loadFontData(font_path(f), 0);
    }
    return *p;
  }
};

Painter::Painter(std::uint64_t seed, const std::string& key)
    : rng_(stable_hash(key, seed)), fonts_(std::make_unique<Fonts>()) {}
Painter::~Painter() = default;

int Painter::uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
double Painter::uniform_real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

cv::Mat Painter::texture(cv::Size size, cv::Scalar base, int amp, int grain) {
  const cv::Size small((size.width + grain - 1) / grain + 1, (size.height + grain - 1) / grain + 1);
  cv::Mat noise(small, CV_32FC1);
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) noise.at<float>(y, x) = n(rng_);
  cv::Mat big;
  cv::resize(noise, big, size, 0, 0, cv::INTER_LINEAR);
  cv::Mat out(size, CV_8UC3);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const float v = big.at<float>(y, x) * static_cast<float>(amp);
      auto& px = out.at<cv::Vec3b>(y, x);
      for (int c = 0; c < 3; ++c) px[c] = cv::saturate_cast<uchar>(base[c] + v);
    }
  }
  return out;
}

cv::Size Painter::text_size(const std::string& text, int height, Font font) {
  int baseline = 0;
  return fonts_->get(font).getTextSize(text, height, -1, &baseline);
}

void Painter::text(cv::Mat& img, const std::string& text, cv::Rect box, int height, cv::Scalar colour, Font font) {
  auto& ft = fonts_->get(font);
  int baseline = 0;
  const cv::Size ts = ft.getTextSize(text, height, -1, &baseline);
  const cv::Point org(box.x + (box.width - ts.width) / 2, box.y + (box.height + ts.height) / 2 - 1);
  cv::Mat bgr;
  if (img.channels() == 4) {
    cv::cvtColor(img, bgr, cv::COLOR_BGRA2BGR);
  } else {
    bgr = img;
  }
  ft.putText(bgr, text, org, height, colour, -1, cv::LINE_AA, true);
  if (img.channels() == 4) {
    std::vector<cv::Mat> ch;
    cv::split(img, ch);
    std::vector<cv::Mat> bch;
    cv::split(bgr, bch);
    bch.push_back(ch[3]);
    cv::merge(bch, img);
  }
}

cv::Mat Painter::button(cv::Size size, const std::string& label, cv::Scalar face, cv::Scalar text_colour, Font font,
                        int text_height) {
  cv::Mat img = texture(size, face, 10, 2);
  const cv::Scalar light = face * 1.7;
  const cv::Scalar dark = face * 0.35;
  cv::rectangle(img, {0, 0}, {size.width - 1, size.height - 1}, dark, 2);
  cv::line(img, {2, 2}, {size.width - 3, 2}, light, 1);
  cv::line(img, {2, 2}, {2, size.height - 3}, light, 1);
  cv::line(img, {2, size.height - 3}, {size.width - 3, size.height - 3}, dark * 1.5, 1);
  if (!label.empty()) {
    const int h = text_height > 0 ? text_height : std::max(8, size.height * 11 / 20);
    text(img, label, {0, 0, size.width, size.height}, h, text_colour, font);
  }
  return img;
}

cv::Mat Painter::text_line(cv::Size size, const std::string& label, cv::Scalar colour, cv::Scalar bg, Font font,
                           int text_height) {
  cv::Mat img = texture(size, bg, 4, 3);
  const int h = text_height > 0 ? text_height : std::max(8, size.height * 4 / 5);
  text(img, label, {0, 0, size.width, size.height}, h, colour, font);
  return img;
}

namespace {
cv::Scalar hsv_colour(int h, int s, int v) {
  cv::Mat px(1, 1, CV_8UC3, cv::Scalar(h, s, v));
  cv::cvtColor(px, px, cv::COLOR_HSV2BGR);
  const auto c = px.at<cv::Vec3b>(0, 0);
  return {static_cast<double>(c[0]), static_cast<double>(c[1]), static_cast<double>(c[2])};
}
}  // namespace

cv::Mat Painter::emblem(cv::Size size, int hue, cv::Scalar bg) {
  cv::Mat img = texture(size, bg, 6, 2);
  const int n = uniform(4, 7);
  const int m = std::min(size.width, size.height);
  for (int i = 0; i < n; ++i) {
    const cv::Scalar col = hsv_colour((hue + uniform(-12, 12) + 180) % 180, uniform(120, 255), uniform(90, 250));
    const cv::Point c(uniform(0, size.width - 1), uniform(0, size.height - 1));
    switch (uniform(0, 2)) {
      case 0:
        cv::circle(img, c, uniform(std::max(2, m / 8), std::max(3, m / 3)), col, cv::FILLED, cv::LINE_AA);
        break;
      case 1: {
        std::vector<cv::Point> poly;
        for (int k = 0; k < 3 + uniform(0, 2); ++k)
          poly.emplace_back(uniform(0, size.width - 1), uniform(0, size.height - 1));
        cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, col, cv::LINE_AA);
        break;
      }
      default:
        cv::line(img, c, {uniform(0, size.width - 1), uniform(0, size.height - 1)}, col, uniform(1, std::max(2, m / 6)),
                 cv::LINE_AA);
    }
  }
  cv::rectangle(img, {0, 0}, {size.width - 1, size.height - 1}, hsv_colour(hue, 80, 140), 1);
  return img;
}

cv::Mat Painter::sprite(cv::Size size, int hue) {
  cv::Mat body = emblem(size, hue, hsv_colour(hue, 120, 90));
  cv::Mat alpha = cv::Mat::zeros(size, CV_8UC1);
  cv::ellipse(alpha, {size.width / 2, size.height / 2}, {size.width / 2 - 1, size.height / 2 - 1}, 0, 0, 360,
              cv::Scalar(255), cv::FILLED);
  // A ragged outline, like a cut-out of a creature or an object.
  for (int i = 0; i < 6; ++i) {
    cv::circle(alpha, {uniform(0, size.width - 1), uniform(0, size.height - 1)}, uniform(2, std::max(3, size.width / 6)),
               cv::Scalar(uniform(0, 1) ? 255 : 0), cv::FILLED);
  }
  std::vector<cv::Mat> ch;
  cv::split(body, ch);
  ch.push_back(alpha);
  cv::Mat out;
  cv::merge(ch, out);
  return out;
}

cv::Mat darken(const cv::Mat& img, double factor) {
  std::vector<cv::Mat> ch;
  cv::split(img, ch);
  for (std::size_t i = 0; i < std::min<std::size_t>(3, ch.size()); ++i) ch[i].convertTo(ch[i], CV_8U, factor);
  cv::Mat out;
  cv::merge(ch, out);
  return out;
}

cv::Mat brighten(const cv::Mat& img, double factor) { return darken(img, factor); }

cv::Mat greyed(const cv::Mat& img) {
  cv::Mat out = img.clone();
  const int nc = img.channels();
  for (int y = 0; y < img.rows; ++y) {
    uchar* p = out.ptr<uchar>(y);
    for (int x = 0; x < img.cols; ++x, p += nc) {
      const double lum = 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
      // dark parts keep most of their value, bright parts are pulled down hard
      const double v = lum < 70 ? lum * 0.8 : 56 + (lum - 70) * 0.25;
      for (int c = 0; c < 3; ++c) p[c] = cv::saturate_cast<uchar>(v);
    }
  }
  return out;
}

}  // namespace grindle::forge
