#include "input/custom_mouse.h"

#include <mutex>
#include <set>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <stdexcept>

#include "core/config.h"
#include "utils/logger.h"
#include "screen/template_finder.h"
#include "screen/screen.h"
#include "utils/cancel.h"
#include "utils/clock.h"
#include "utils/random.h"

namespace grindle::custom_mouse {

// ---- Bezier ----

double BezierCurve::binomial(int n, int k) {
  if (k < 0 || k > n) return 0.0;
  double r = 1.0;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

double BezierCurve::bernstein_polynomial_point(double x, int i, int n) {
  return binomial(n, i) * std::pow(x, i) * std::pow(1.0 - x, n - i);
}

std::function<cv::Point2d(double)> BezierCurve::bernstein_polynomial(const std::vector<cv::Point2d>& points) {
  return [points](double t) {
    const int n = static_cast<int>(points.size()) - 1;
    cv::Point2d p(0, 0);
    for (int i = 0; i <= n; ++i) p += bernstein_polynomial_point(t, i, n) * points[i];
    return p;
  };
}

std::vector<cv::Point2d> BezierCurve::curve_points(int n, const std::vector<cv::Point2d>& points) {
  if (points.empty()) throw std::invalid_argument("points must be valid list of points");
  if (n < 2) throw std::invalid_argument("curve_points needs at least 2 points");
  auto f = bernstein_polynomial(points);
  std::vector<cv::Point2d> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.push_back(f(static_cast<double>(i) / (n - 1)));
  return out;
}

double ease_out_quad(double t) { return -t * (t - 2.0); }

// ---- HumanCurve ----

namespace {
int uniform_int_exclusive(int lo, int hi) {  // [lo, hi), hi > lo; lo when the range is empty
  if (hi <= lo) return lo;
  return static_cast<int>(random::randint(lo, hi - 1));
}
double uniform01() { return std::uniform_real_distribution<double>(0.0, 1.0)(random::engine()); }
}  // namespace

HumanCurve::HumanCurve(cv::Point from, cv::Point to, const HumanCurveOptions& o) {
  if (o.knots_count < 0) throw std::invalid_argument("knotsCount must be non-negative integer");
  if (!std::isfinite(o.distortion_mean) || !std::isfinite(o.distortion_stdev))
    throw std::invalid_argument("Distortions must be numeric");
  if (!(o.distortion_frequency >= 0.0 && o.distortion_frequency <= 1.0))
    throw std::invalid_argument("distortionFrequency must be in range [0,1]");
  if (o.target_points < 2) throw std::invalid_argument("targetPoints must be an integer greater or equal to 2");

  const int left = o.left_boundary.value_or(std::min(from.x, to.x)) - o.offset_boundary_x;
  const int right = o.right_boundary.value_or(std::max(from.x, to.x)) + o.offset_boundary_x;
  const int down = o.down_boundary.value_or(std::min(from.y, to.y)) - o.offset_boundary_y;
  const int up = o.up_boundary.value_or(std::max(from.y, to.y)) + o.offset_boundary_y;
  if (left > right) throw std::invalid_argument("leftBoundary must be less than or equal to rightBoundary");
  if (down > up) throw std::invalid_argument("downBoundary must be less than or equal to upBoundary");

  for (int i = 0; i < o.knots_count; ++i) {
    const int kx = uniform_int_exclusive(left, right);
    const int ky = uniform_int_exclusive(down, up);
    knots_.emplace_back(kx, ky);
  }
  std::vector<cv::Point2d> controls;
  controls.emplace_back(from);
  controls.insert(controls.end(), knots_.begin(), knots_.end());
  controls.emplace_back(to);

  const int n = std::max({std::abs(to.x - from.x), std::abs(to.y - from.y), 2});
  samples_ = BezierCurve::curve_points(n, controls);

  for (int i = 1; i + 1 < n; ++i) {
    if (uniform01() < o.distortion_frequency) samples_[i].y += random::normal(o.distortion_mean, o.distortion_stdev);
  }

  const auto& ease = o.tweening ? o.tweening : std::function<double(double)>(ease_out_quad);
  for (int i = 0; i < o.target_points; ++i) {
    const double t = static_cast<double>(i) / (o.target_points - 1);
    int index = static_cast<int>(std::floor(ease(t) * (n - 1)));
    index = std::clamp(index, 0, n - 1);
    points_.push_back(samples_[index]);
  }
}

// ---- click guard ----

namespace {
std::mutex g_guard_mutex;
std::optional<ClickGuard> g_guard = inventory_click_guard();

cv::Rect roi(const char* key) {
  const config::Roi r = config::ui_roi(key);
  return cv::Rect(r.x, r.y, r.width, r.height);
}

bool strictly_inside(const cv::Rect& r, cv::Point p) {
  return p.x > r.x && p.x < r.x + r.width && p.y > r.y && p.y < r.y + r.height;
}

platform::Point trunc_point(cv::Point2d p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }
}  // namespace

ClickGuard inventory_click_guard() {
  ClickGuard g;
  g.inventory_open = [] {
    template_finder::SearchParams p;
    p.threshold = 0.8;
    p.roi = roi("gold_btn");
    p.use_grayscale = true;
    return template_finder::search("INVENTORY_GOLD_BTN", screen::grab(), p).valid;
  };
  // Read when a click is checked (the configuration may be reloaded meanwhile).
  g.restricted_areas = [] { return std::vector<cv::Rect>{roi("equipped_inventory_area"), roi("restricted_inventory_area")}; };
  return g;
}

void set_click_guard(std::optional<ClickGuard> guard) {
  std::lock_guard lk(g_guard_mutex);
  g_guard = std::move(guard);
}

bool is_clicking_safe() {
  std::optional<ClickGuard> guard;
  {
    std::lock_guard lk(g_guard_mutex);
    guard = g_guard;
  }
  if (!guard || !guard->inventory_open) return true;
  const cv::Point screen_pos = screen::convert_monitor_to_screen(mouse::get_position());
  if (!guard->inventory_open()) return true;
  std::vector<cv::Rect> areas = guard->restricted;
  if (guard->restricted_areas) {
    const std::vector<cv::Rect> more = guard->restricted_areas();
    areas.insert(areas.end(), more.begin(), more.end());
  }
  for (const cv::Rect& r : areas) {
    if (strictly_inside(r, screen_pos)) {
      logger::error("Mouse wants to click in equipped area. Cancel action.");
      return false;
    }
  }
  return true;
}

// ---- moves ----

MovePlan plan_move(double x, double y, Move how, Randomize randomize, DelayFactor delay_factor) {
  threads::check_cancelled();
  MovePlan plan;
  const platform::Point cur = platform::get().mouse().position();
  plan.from = cv::Point(cur.x, cur.y);
  if (how == Move::relative) {
    x += plan.from.x;
    y += plan.from.y;
  }
  plan.distance = std::hypot(x - plan.from.x, y - plan.from.y);
  plan.offset_boundary = std::max(10, static_cast<int>(std::floor(0.08 * plan.distance)));
  plan.target_points = std::min(6, std::max(3, static_cast<int>(std::floor(0.004 * plan.distance))));
  int tx = static_cast<int>(std::trunc(x)), ty = static_cast<int>(std::trunc(y));
  if (randomize.rx > 0 && randomize.ry > 0) {
    tx += static_cast<int>(random::randint(-randomize.rx, randomize.rx - 1));
    ty += static_cast<int>(random::randint(-randomize.ry, randomize.ry - 1));
  }
  plan.target = cv::Point(tx, ty);
  HumanCurveOptions o;
  o.offset_boundary_x = o.offset_boundary_y = plan.offset_boundary;
  o.target_points = plan.target_points;
  plan.points = HumanCurve(plan.from, plan.target, o).points();
  const double u = random::uniform(delay_factor.first, delay_factor.second);
  plan.duration = std::min(0.5, std::max(0.05, plan.distance * 0.0004) * u);
  return plan;
}

namespace mouse {

void follow(const MovePlan& plan) {
  auto& m = platform::get().mouse();
  const double delta = plan.duration / static_cast<double>(plan.points.size());
  for (const cv::Point2d& target : plan.points) {
    threads::check_cancelled();
    const platform::Point p0 = m.position();
    const platform::Point p1 = trunc_point(target);
    if (p0 == p1) {
      clock::sleep(clock::seconds(delta));
      continue;
    }
    const int steps = std::max(1, static_cast<int>(std::floor(delta * 120)));
    for (int i = 0; i <= steps; ++i) {
      threads::check_cancelled();
      const double f = static_cast<double>(i) / steps;
      m.move_to(trunc_point(cv::Point2d(p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f)));
      clock::sleep(clock::seconds(delta / steps));
    }
  }
}

void move(double x, double y, Move how, Randomize randomize, DelayFactor delay_factor) {
  follow(plan_move(x, y, how, randomize, delay_factor));
}

void click(platform::Button button) {
  threads::check_cancelled();
  if (button == platform::Button::left && !is_clicking_safe()) return;
  auto& m = platform::get().mouse();
  m.press(button);
  m.release(button);
}

namespace {
std::mutex g_held_mutex;
std::set<platform::Button> g_held;
}  // namespace

void press(platform::Button button) {
  threads::check_cancelled();
  if (button == platform::Button::left && !is_clicking_safe()) return;
  platform::get().mouse().press(button);
  std::lock_guard lk(g_held_mutex);
  g_held.insert(button);
}

void release(platform::Button button) {
  threads::check_cancelled();
  platform::get().mouse().release(button);
  std::lock_guard lk(g_held_mutex);
  g_held.erase(button);
}

void release_held() {
  std::set<platform::Button> held;
  {
    std::lock_guard lk(g_held_mutex);
    held.swap(g_held);
  }
  if (held.empty() || !platform::has_backend()) return;
  for (auto b : held) platform::get().mouse().release(b);
}

cv::Point get_position() {
  const platform::Point p = platform::get().mouse().position();
  return cv::Point(p.x, p.y);
}

void wheel(int delta) {
  threads::check_cancelled();
  platform::get().mouse().wheel(delta);
}

}  // namespace mouse
}  // namespace grindle::custom_mouse
