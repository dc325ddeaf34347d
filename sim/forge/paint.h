#pragma once
// Drawing tools of the asset forge: textures, framed buttons, text in free fonts, emblems and
// sprites with a transparent background. Every random choice comes from the painter's own engine,
// seeded from the forge seed and the key, so each picture is the same for a seed whatever order
// the pictures are drawn in.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include <opencv2/core.hpp>

namespace grindle::forge {

enum class Font { sans, sans_bold, serif_bold, mono };

// Path of a font file from Debian's font packages; throws std::runtime_error naming the package
// when it is missing.
std::string font_path(Font font);

// Stable 64-bit hash (FNV-1a), independent of the standard library's std::hash.
std::uint64_t stable_hash(const std::string& text, std::uint64_t seed = 0);

class Painter {
 public:
  Painter(std::uint64_t seed, const std::string& key);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  std::mt19937_64& rng() { return rng_; }
  int uniform(int lo, int hi);  // both included
  double uniform_real(double lo, double hi);

  // A low-contrast texture around `base` (BGR), amplitude `amp`, grain size `grain` pixels.
  cv::Mat texture(cv::Size size, cv::Scalar base, int amp, int grain = 3);
  // Text drawn centred in `box` of `img`; `height` is the font's pixel height.
  void text(cv::Mat& img, const std::string& text, cv::Rect box, int height, cv::Scalar colour,
            Font font = Font::sans_bold);
  cv::Size text_size(const std::string& text, int height, Font font);
  // A framed button face with a bevel and centred text.
  cv::Mat button(cv::Size size, const std::string& text, cv::Scalar face, cv::Scalar text_colour,
                 Font font = Font::sans_bold, int text_height = 0);
  // A line of text on a (textured) dark background.
  cv::Mat text_line(cv::Size size, const std::string& text, cv::Scalar colour, cv::Scalar bg,
                    Font font = Font::mono, int text_height = 0);
  // Random shapes (circles, polygons, bars) in colours around `hue` (OpenCV hue 0..180).
  cv::Mat emblem(cv::Size size, int hue, cv::Scalar bg = cv::Scalar(24, 22, 20));
  // An emblem on a transparent background (BGRA), drawn inside an ellipse or rounded shape;
  // pixels outside the shape have alpha 0.
  cv::Mat sprite(cv::Size size, int hue);

 private:
  struct Fonts;
  std::mt19937_64 rng_;
  std::unique_ptr<Fonts> fonts_;
};

// Variant helpers.
cv::Mat darken(const cv::Mat& img, double factor);   // every channel scaled (alpha kept)
cv::Mat brighten(const cv::Mat& img, double factor);  // scaled up, saturating at 255
// The greyed look of a disabled control: desaturated, then a tone curve that dims bright parts
// more than dark ones (unlike plain darkening, this changes the picture's structure a little).
cv::Mat greyed(const cv::Mat& img);

}  // namespace grindle::forge
