#pragma once
// Human-like mouse motion and guarded clicks. Positions are in the monitor frame (desktop
// pixels). Every movement travels along a randomised Bezier curve with an ease-out profile and a
// duration that grows with the distance; the target is jittered by a few pixels. All sleeps and
// placements are cancellation points.
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/platform.h"

namespace grindle::custom_mouse {

// ---- Bezier curves in Bernstein form ----
namespace BezierCurve {
double binomial(int n, int k);
double bernstein_polynomial_point(double x, int i, int n);
std::function<cv::Point2d(double)> bernstein_polynomial(const std::vector<cv::Point2d>& points);
// n points at t = i / (n - 1), i = 0 .. n - 1.
std::vector<cv::Point2d> curve_points(int n, const std::vector<cv::Point2d>& points);
}  // namespace BezierCurve

double ease_out_quad(double t);

struct HumanCurveOptions {
  int offset_boundary_x = 100;
  int offset_boundary_y = 100;
  std::optional<int> left_boundary, right_boundary, down_boundary, up_boundary;
  int knots_count = 2;
  double distortion_mean = 1;
  double distortion_stdev = 1;
  double distortion_frequency = 0.4;
  std::function<double(double)> tweening = ease_out_quad;
  int target_points = 10;
};

// The points the cursor visits from `from` to `to` (first the start, last the end). Invalid
// options throw std::invalid_argument naming the fault ("target_points must be an integer greater
// or equal to 2", ...). Random numbers come from grindle::random.
class HumanCurve {
 public:
  HumanCurve(cv::Point from, cv::Point to, const HumanCurveOptions& options = {});
  const std::vector<cv::Point2d>& points() const { return points_; }
  // The raw samples before easing (one per pixel of the longer axis); for tests.
  const std::vector<cv::Point2d>& samples() const { return samples_; }
  const std::vector<cv::Point2d>& knots() const { return knots_; }

 private:
  std::vector<cv::Point2d> samples_, knots_, points_;
};

// Jitter radius: one value for both axes, or a pair. A value of 0 (either one of a pair) means
// no jitter.
struct Randomize {
  int rx = 5, ry = 5;
  Randomize(int r) : rx(r), ry(r) {}  // NOLINT(google-explicit-constructor)
  Randomize(int x, int y) : rx(x), ry(y) {}
  Randomize(std::pair<int, int> p) : rx(p.first), ry(p.second) {}  // NOLINT
};
using DelayFactor = std::pair<double, double>;
// Where a move goes: to the given monitor position, or by the given distance from the cursor.
enum class Move { absolute, relative };

// What a move computed, for tests and the debugger.
struct MovePlan {
  cv::Point from;
  cv::Point target;           // after jitter
  double distance = 0;        // from `from` to the target before jitter
  int offset_boundary = 0;
  int target_points = 0;
  double duration = 0;
  std::vector<cv::Point2d> points;
};
// Steps 1 to 8 of a move without moving (reads the cursor and draws the random numbers).
MovePlan plan_move(double x, double y, Move how = Move::absolute, Randomize randomize = 5, DelayFactor delay_factor = {0.4, 0.6});

// The click guard: while the inventory is open, left clicks and presses over the restricted
// areas (screen frame; strictly inside) are refused.
struct ClickGuard {
  std::function<bool()> inventory_open;  // for example: INVENTORY_GOLD_BTN found in gold_btn
  std::vector<cv::Rect> restricted;      // equipped and restricted inventory areas
  std::function<std::vector<cv::Rect>()> restricted_areas;  // more areas, read at each check
};
// Installs the guard (no value: every click allowed).
void set_click_guard(std::optional<ClickGuard> guard);
// The program's guard (the default): INVENTORY_GOLD_BTN found in ui_roi gold_btn (grey, 0.8)
// means the inventory is open; ui_roi equipped_inventory_area and restricted_inventory_area are
// refused.
ClickGuard inventory_click_guard();
bool is_clicking_safe();

namespace mouse {
// Moves along a human curve and returns when the cursor is at the (jittered) target.
void move(double x, double y, Move how = Move::absolute, Randomize randomize = 5, DelayFactor delay_factor = {0.4, 0.6});
inline void move(cv::Point p, Move how = Move::absolute, Randomize randomize = 5, DelayFactor delay_factor = {0.4, 0.6}) {
  move(p.x, p.y, how, randomize, delay_factor);
}
// Moves exactly along an already planned curve.
void follow(const MovePlan& plan);
void click(platform::Button button);
void press(platform::Button button);
void release(platform::Button button);  // never guarded
// Lets go of every button pressed through press() and not released yet (the program's exit paths).
void release_held();
cv::Point get_position();
void wheel(int delta);  // notches; negative scrolls down
}  // namespace mouse

}  // namespace grindle::custom_mouse
