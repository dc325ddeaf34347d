#include "sim/screens/pictures.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "sim/forge/forge.h"
#include "sim/forge/layout.h"
#include "utils/paths.h"

namespace grindle::sim::pictures {

namespace {
struct Cache {
  std::mutex m;
  std::filesystem::path dir = "assets";
  bool loaded = false;
  std::map<std::string, cv::Mat> pics;
};
Cache& cache() {
  static Cache c;
  return c;
}
std::map<std::string, cv::Mat>& loaded_locked(Cache& c) {
  if (!c.loaded) {
    c.pics = forge::load_pictures(paths::resolve(c.dir));
    c.loaded = true;
  }
  return c.pics;
}
}  // namespace

void set_assets_dir(const std::filesystem::path& dir) {
  Cache& c = cache();
  std::lock_guard lk(c.m);
  if (dir != c.dir) {
    c.dir = dir;
    c.loaded = false;
    c.pics.clear();
  }
}

std::filesystem::path assets_dir() {
  Cache& c = cache();
  std::lock_guard lk(c.m);
  return c.dir;
}

const cv::Mat& get(const std::string& key) {
  Cache& c = cache();
  std::lock_guard lk(c.m);
  auto& pics = loaded_locked(c);
  const auto it = pics.find(key);
  if (it == pics.end()) throw std::out_of_range("simulated game: no picture " + key + " in " + c.dir.string());
  return it->second;  // entries are never replaced while the folder stays the same
}

bool has(const std::string& key) {
  Cache& c = cache();
  std::lock_guard lk(c.m);
  return loaded_locked(c).count(key) > 0;
}

void draw(cv::Mat& frame, const cv::Mat& pic, cv::Point at) {
  const cv::Rect dst = cv::Rect(at.x, at.y, pic.cols, pic.rows) & cv::Rect(0, 0, frame.cols, frame.rows);
  if (dst.empty()) return;
  const cv::Rect src(dst.x - at.x, dst.y - at.y, dst.width, dst.height);
  if (pic.channels() == 3) {
    pic(src).copyTo(frame(dst));
    return;
  }
  for (int y = 0; y < dst.height; ++y) {
    const auto* s = pic.ptr<cv::Vec4b>(src.y + y) + src.x;
    auto* d = frame.ptr<cv::Vec3b>(dst.y + y) + dst.x;
    for (int x = 0; x < dst.width; ++x) {
      const int a = s[x][3];
      if (a <= 1) continue;
      for (int ch = 0; ch < 3; ++ch) d[x][ch] = static_cast<uchar>((s[x][ch] * a + d[x][ch] * (255 - a)) / 255);
    }
  }
}

void draw(cv::Mat& frame, const std::string& key, cv::Point at) { draw(frame, get(key), at); }

void draw_spot(cv::Mat& frame, const std::string& spot, const std::string& key) {
  const forge::layout::Spot& s = forge::layout::spot(spot);
  draw(frame, key.empty() ? s.key : key, s.rect.tl());
}

}  // namespace grindle::sim::pictures
