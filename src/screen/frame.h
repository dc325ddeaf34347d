#pragma once
// One captured picture of the client area, shared read-only by every search on it, with its grey
// version made on demand, once, for just the parts that grey searches ask for.
//
// A frame never changes after it is published: the capture writes its pixels before anyone sees
// it, and the grey version of a part is written once, before the first reader of that part gets it.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::screen {

class Frame {
 public:
  // A frame over `bgr` (8-bit; 3 channels as captured, 4 or 1 also work), sharing its pixels:
  // the caller does not write into them while the frame is in use.
  explicit Frame(cv::Mat bgr);
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  const cv::Mat& bgr() const { return bgr_; }
  int width() const { return bgr_.cols; }
  int height() const { return bgr_.rows; }

  // The grey version of `roi` (cut off at the frame's edges; empty when nothing is left), taken
  // from the frame's one grey picture: each part is converted once, by its first reader.
  [[nodiscard]] cv::Mat grey(const cv::Rect& roi) const;
  [[nodiscard]] cv::Mat grey() const { return grey(cv::Rect(0, 0, bgr_.cols, bgr_.rows)); }

 private:
  friend class FramePool;
  Frame() = default;
  // Makes the frame w x h again for a new capture (only by the pool, while nobody else holds it).
  void reset(int w, int h);
  void clear_tiles(int w, int h);
  cv::Mat& writable_bgr() { return bgr_; }

  static constexpr int kTileW = 128, kTileH = 32;
  cv::Mat bgr_;
  mutable cv::Mat grey_;
  mutable std::mutex grey_mutex_;
  mutable std::unique_ptr<std::atomic<bool>[]> tile_ready_;
  int tiles_x_ = 0, tiles_y_ = 0;
};

using FramePtr = std::shared_ptr<const Frame>;

// The frames of one capture source, reused once nobody holds them any more: a capture allocates
// only while earlier frames are still in use.
class FramePool {
 public:
  // A frame of w x h whose pixels the caller fills before it publishes it; no other holder.
  std::shared_ptr<Frame> acquire(int w, int h);
  // Frames of that size as written by the capture (for the capture only).
  static cv::Mat& pixels(Frame& f) { return f.writable_bgr(); }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Frame>> frames_;
};

}  // namespace grindle::screen
