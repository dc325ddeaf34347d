#include "screen/frame.h"

#include <opencv2/imgproc.hpp>

namespace grindle::screen {
namespace {

// Nobody but the pool and this call holds the pixels (a cv::Mat header shares them by count).
bool sole_owner(const cv::Mat& m) { return !m.u || __atomic_load_n(&m.u->refcount, __ATOMIC_ACQUIRE) == 1; }

}  // namespace

Frame::Frame(cv::Mat bgr) : bgr_(std::move(bgr)) { clear_tiles(bgr_.cols, bgr_.rows); }

void Frame::reset(int w, int h) {
  if (bgr_.cols != w || bgr_.rows != h || bgr_.type() != CV_8UC3) bgr_.create(h, w, CV_8UC3);
  clear_tiles(w, h);
}

void Frame::clear_tiles(int w, int h) {
  const int tx = (w + kTileW - 1) / kTileW, ty = (h + kTileH - 1) / kTileH;
  if (tx != tiles_x_ || ty != tiles_y_ || !tile_ready_) {
    tiles_x_ = tx;
    tiles_y_ = ty;
    tile_ready_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(tx) * static_cast<std::size_t>(ty));
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(tiles_x_) * static_cast<std::size_t>(tiles_y_); ++i)
    tile_ready_[i].store(false, std::memory_order_relaxed);
}

cv::Mat Frame::grey(const cv::Rect& roi) const {
  const cv::Rect inside = roi & cv::Rect(0, 0, bgr_.cols, bgr_.rows);
  if (inside.empty()) return cv::Mat();
  if (bgr_.channels() == 1) return bgr_(inside);
  const int x0 = inside.x / kTileW, x1 = (inside.x + inside.width - 1) / kTileW;
  const int y0 = inside.y / kTileH, y1 = (inside.y + inside.height - 1) / kTileH;
  auto ready = [&](int tx, int ty) -> std::atomic<bool>& {
    return tile_ready_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(tiles_x_) + static_cast<std::size_t>(tx)];
  };
  bool all = true;
  for (int ty = y0; ty <= y1 && all; ++ty)
    for (int tx = x0; tx <= x1 && all; ++tx) all = ready(tx, ty).load(std::memory_order_acquire);
  if (!all) {
    std::lock_guard lk(grey_mutex_);
    if (grey_.cols != bgr_.cols || grey_.rows != bgr_.rows) grey_.create(bgr_.rows, bgr_.cols, CV_8UC1);
    for (int ty = y0; ty <= y1; ++ty) {
      for (int tx = x0; tx <= x1; ++tx) {
        if (ready(tx, ty).load(std::memory_order_relaxed)) continue;
        const cv::Rect tile = cv::Rect(tx * kTileW, ty * kTileH, kTileW, kTileH) & cv::Rect(0, 0, bgr_.cols, bgr_.rows);
        cv::Mat out = grey_(tile);
        switch (bgr_.channels()) {
          case 1: bgr_(tile).copyTo(out); break;
          case 4: cv::cvtColor(bgr_(tile), out, cv::COLOR_BGRA2GRAY); break;
          default: cv::cvtColor(bgr_(tile), out, cv::COLOR_BGR2GRAY); break;
        }
        ready(tx, ty).store(true, std::memory_order_release);
      }
    }
  }
  return grey_(inside);
}

std::shared_ptr<Frame> FramePool::acquire(int w, int h) {
  std::lock_guard lk(mutex_);
  for (auto& f : frames_) {
    if (f.use_count() == 1 && sole_owner(f->bgr_) && sole_owner(f->grey_)) {
      f->reset(w, h);
      return f;
    }
  }
  // All in use: a new one. Frames released later are reused; a few spares are enough.
  std::shared_ptr<Frame> f(new Frame());
  f->reset(w, h);
  if (frames_.size() < 4) frames_.push_back(f);
  return f;
}

}  // namespace grindle::screen
