#include "sim/core/realism.h"

#include <random>

#include <opencv2/imgproc.hpp>

namespace grindle::sim {

void apply_realism(cv::Mat& frame, const Realism& r, std::uint64_t seed, std::uint64_t frame_number) {
  if (r.is_none() || frame.empty()) return;
  std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ULL + frame_number + 1);
  if (r.blur_kernel > 1) cv::blur(frame, frame, cv::Size(r.blur_kernel, r.blur_kernel));
  double gain = 1.0;
  if (r.brightness_jitter > 0) gain += std::uniform_real_distribution<double>(-r.brightness_jitter, r.brightness_jitter)(rng);
  if (r.noise_stddev > 0) {
    cv::Mat noise(frame.size(), CV_16SC3);
    cv::RNG noise_rng(rng());
    noise_rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(r.noise_stddev));
    cv::Mat wide;
    frame.convertTo(wide, CV_16SC3, gain);
    wide += noise;
    wide.convertTo(frame, CV_8UC3);
  } else if (gain != 1.0) {
    frame.convertTo(frame, CV_8UC3, gain);
  }
}

}  // namespace grindle::sim
