#include "sim/core/realism.h"

#include <map>
#include <mutex>
#include <random>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace grindle::sim {
namespace {

// Gaussian noise is costly to draw per frame; each (seed, deviation, size) gets a small bank of
// noise fields, split into the positive and the negative part so that adding one is two
// saturating 8-bit operations.
struct NoiseField {
  cv::Mat plus, minus;
};
constexpr int kBank = 6;

const std::vector<NoiseField>& bank(std::uint64_t seed, double stddev, cv::Size size) {
  static std::mutex m;
  static std::map<std::tuple<std::uint64_t, double, int, int>, std::vector<NoiseField>> banks;
  std::lock_guard lk(m);
  auto& b = banks[{seed, stddev, size.width, size.height}];
  if (b.empty()) {
    cv::RNG rng(seed * 0x2545F4914F6CDD1DULL + 17);
    for (int i = 0; i < kBank; ++i) {
      cv::Mat n(size, CV_16SC3);
      rng.fill(n, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(stddev));
      NoiseField f;
      cv::Mat pos = cv::max(n, 0), neg = cv::max(-n, 0);
      pos.convertTo(f.plus, CV_8UC3);
      neg.convertTo(f.minus, CV_8UC3);
      b.push_back(std::move(f));
    }
  }
  return b;
}

}  // namespace

void apply_realism(cv::Mat& frame, const Realism& r, std::uint64_t seed, std::uint64_t frame_number,
                   const std::vector<cv::Rect>& sharp) {
  if (r.is_none() || frame.empty()) return;
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + frame_number + 1);
  if (r.blur_kernel > 1) {
    std::vector<std::pair<cv::Rect, cv::Mat>> kept;
    for (const cv::Rect& a : sharp) {
      const cv::Rect inside = a & cv::Rect(0, 0, frame.cols, frame.rows);
      if (!inside.empty()) kept.emplace_back(inside, frame(inside).clone());
    }
    cv::blur(frame, frame, cv::Size(r.blur_kernel, r.blur_kernel));
    for (const auto& [area, pixels] : kept) pixels.copyTo(frame(area));
  }
  if (r.brightness_jitter > 0) {
    const double gain = 1.0 + std::uniform_real_distribution<double>(-r.brightness_jitter, r.brightness_jitter)(rng);
    frame.convertTo(frame, CV_8UC3, gain);
  }
  if (r.noise_stddev > 0) {
    const auto& fields = bank(seed, r.noise_stddev, frame.size());
    const NoiseField& f = fields[std::uniform_int_distribution<int>(0, kBank - 1)(rng)];
    // A different shift of the field each frame, so consecutive frames never repeat.
    const int dx = std::uniform_int_distribution<int>(0, frame.cols - 1)(rng);
    auto add_shifted = [&](const cv::Mat& field, bool add) {
      const int w = frame.cols - dx;
      cv::Mat a = frame.colRange(0, w), b = frame.colRange(w, frame.cols);
      if (add) {
        cv::add(a, field.colRange(dx, frame.cols), a);
        if (dx) cv::add(b, field.colRange(0, dx), b);
      } else {
        cv::subtract(a, field.colRange(dx, frame.cols), a);
        if (dx) cv::subtract(b, field.colRange(0, dx), b);
      }
    };
    add_shifted(f.plus, true);
    add_shifted(f.minus, false);
  }
}

}  // namespace grindle::sim
