#pragma once
// What makes a simulated frame look like a capture rather than a template: brightness jitter,
// Gaussian noise, a slight blur. Deterministic for a seed and a frame number.
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::sim {

struct Realism {
  double brightness_jitter = 0.04;  // each frame's brightness is scaled by 1 +- up to this
  double noise_stddev = 2.0;        // Gaussian noise per pixel and channel (0..255 scale)
  int blur_kernel = 3;              // box blur size in pixels (0 or 1: none)

  static Realism none() { return Realism{0.0, 0.0, 0}; }
  bool is_none() const { return brightness_jitter == 0.0 && noise_stddev == 0.0 && blur_kernel <= 1; }
};

// Applies the realism to `frame` (8-bit BGR) in place.
// Areas listed in `sharp` (text) are left out of the blur; jitter and noise cover the whole frame.
void apply_realism(cv::Mat& frame, const Realism& r, std::uint64_t seed, std::uint64_t frame_number,
                   const std::vector<cv::Rect>& sharp = {});

}  // namespace grindle::sim
