#include "screen/template_finder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "utils/logger.h"
#include "platform/platform.h"
#include "screen/misc_templates.h"
#include "screen/screen.h"
#include "screen/template_match_detail.h"
#include "utils/in_use.h"
#include "utils/misc.h"
#include "utils/text.h"

namespace grindle::template_finder {


namespace {

std::string shape_text(const cv::Mat& m) {
  if (m.channels() == 1) return fmt::format("({}, {})", m.rows, m.cols);
  return fmt::format("({}, {}, {})", m.rows, m.cols, m.channels());
}

// Monitor-frame position of a screen point; none while the game window was never found (a
// search on a given image works without a window).
std::optional<cv::Point> to_monitor(cv::Point p) {
  if (!screen::has_screen() || !screen::get_offset_state()) return std::nullopt;
  return screen::convert_screen_to_monitor(p);
}

}  // namespace

namespace detail {

namespace {
bool is_flat(const cv::Mat& img) {
  cv::Scalar mean, sd;
  cv::meanStdDev(img, mean, sd);
  for (int c = 0; c < img.channels(); ++c)
    if (sd[c] > 0) return false;
  return true;
}

Prepared cut(const cv::Mat& inp_img, const SearchParams& p) {
  Prepared out;
  out.roi = p.roi.value_or(cv::Rect(0, 0, inp_img.cols, inp_img.rows));
  const cv::Rect inside = out.roi & cv::Rect(0, 0, inp_img.cols, inp_img.rows);
  out.origin = inside.tl();
  return out;
}
}  // namespace

Prepared prepare(const cv::Mat& inp_img, const SearchParams& p) {
  Prepared out = cut(inp_img, p);
  const cv::Mat cut_out = misc::cut_roi(inp_img, out.roi);
  if (p.color_match) {
    out.image = misc::color_filter(cut_out, *p.color_match).second;
  } else if (p.use_grayscale) {
    if (cut_out.channels() == 1) {
      out.image = cut_out;
    } else {
      cv::cvtColor(cut_out, out.image, cut_out.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    }
  } else {
    out.image = cut_out;
  }
  return out;
}

Prepared prepare(const screen::Frame& frame, const SearchParams& p) {
  if (!p.use_grayscale || p.color_match) return prepare(frame.bgr(), p);
  Prepared out = cut(frame.bgr(), p);
  out.image = frame.grey(out.roi);  // the frame's grey picture, converted once for every search
  return out;
}

cv::Mat template_image(const Template& tpl, const SearchParams& p) {
  if (p.color_match) return misc::color_filter(tpl.img_bgr, *p.color_match).second;
  if (p.use_grayscale) return tpl.img_gray;
  return tpl.img_bgr;
}

bool comparable(const Template& tpl, const cv::Mat& timg, const Prepared& prep) {
  const cv::Mat& img = prep.image;
  if (img.rows <= timg.rows || img.cols <= timg.cols || img.channels() != timg.channels()) {
    logger::error(fmt::format(
        "Image shape and template shape are incompatible: {}. Image: {}, Template: {}, roi: [{}, {}, {}, {}]",
        tpl.name.value_or("None"), shape_text(img), shape_text(timg), prep.roi.x, prep.roi.y, prep.roi.width,
        prep.roi.height));
    return false;
  }
  return true;
}

MapMax score_map(const cv::Mat& image, const cv::Mat& timg, const cv::Mat& mask, cv::Mat& res) {
  if (mask.empty() && is_flat(timg)) {
    // Nothing to correlate (a solid picture, or one the colour filter emptied): matchTemplate
    // would score every place 1. It matches nowhere, as a flat place of the picture does.
    res.create(image.rows - timg.rows + 1, image.cols - timg.cols + 1, CV_32F);
    res.setTo(0.0f);
    return MapMax{};
  }
  if (mask.empty()) {
    cv::matchTemplate(image, timg, res, cv::TM_CCOEFF_NORMED);
  } else {
    cv::matchTemplate(image, timg, res, cv::TM_CCOEFF_NORMED, mask);
  }
  return patch_and_max(res);
}

MapMax patch_and_max(cv::Mat& res) {
  // NaN and infinities (flat areas, masked matching) count as 0; the first maximum in row order
  // wins. The common case (no infinity) costs one vectorised pass for the NaNs and one for the maximum.
  cv::patchNaNs(res, 0.0);
  MapMax out;
  double lo = 0;
  cv::minMaxLoc(res, &lo, &out.score, nullptr, &out.at);
  if (!std::isfinite(lo) || !std::isfinite(out.score)) {
    res.forEach<float>([](float& v, const int*) {
      if (!std::isfinite(v)) v = 0.0f;
    });
    cv::minMaxLoc(res, nullptr, &out.score, nullptr, &out.at);
  }
  return out;
}

TemplateMatch make_match(const Template& tpl, const cv::Mat& timg, const Prepared& prep, cv::Point at, double score) {
  TemplateMatch m;
  m.name = tpl.name;
  m.score = score;
  m.region = cv::Rect(at.x + prep.origin.x, at.y + prep.origin.y, timg.cols, timg.rows);
  if (const auto corner = to_monitor(m.region->tl())) {
    m.region_monitor = cv::Rect(corner->x, corner->y, timg.cols, timg.rows);
  }
  m.center = misc::roi_center(*m.region);
  m.center_monitor = to_monitor(*m.center);
  m.valid = true;
  return m;
}

// Resolves the reference into templates, in the order given. Keys are looked up upper-cased.
std::vector<Template> resolve(const Ref& ref) {
  std::vector<Template> out;
  out.reserve(ref.items().size());
  for (const auto& item : ref.items()) {
    if (const auto* key = std::get_if<std::string>(&item)) {
      const std::string k = text::to_upper(*key);
      const auto& store = stored_templates();
      std::lock_guard<std::mutex> lock(templates_lock());
      const auto it = store.find(k);
      if (it == store.end()) throw TemplateNotFound(k);
      out.push_back(it->second);  // shallow: cv::Mat shares the pixels
    } else {
      const cv::Mat& img = std::get<cv::Mat>(item);
      if (img.empty() || img.channels() != 3 || img.depth() != CV_8U) {
        throw std::invalid_argument("An image used as a template must be an 8-bit, 3-channel colour image");
      }
      out.push_back(make_template(std::nullopt, img));
    }
  }
  return out;
}

}  // namespace detail

namespace {

TemplateMatch match_prepared(const Template& tpl, const detail::Prepared& prep, const SearchParams& p) {
  const cv::Mat timg = detail::template_image(tpl, p);
  if (!detail::comparable(tpl, timg, prep)) return {};
  cv::Mat res;
  const detail::MapMax best = detail::score_map(prep.image, timg, tpl.alpha_mask, res);
  return detail::make_match(tpl, timg, prep, best.at, best.score);
}

// One search over prepared pixels: the first hit, or the best hit with best_match; a miss keeps
// the best place tried (the first of equal scores).
TemplateMatch search_prepared(const std::vector<Template>& templates, const detail::Prepared& prep,
                              const SearchParams& params) {
  const double threshold = params.threshold;
  std::optional<TemplateMatch> best, best_miss;
  for (const auto& tpl : templates) {
    TemplateMatch m = match_prepared(tpl, prep, params);
    if (!m.valid) continue;
    if (m.score < threshold) {
      if (!best_miss || m.score > best_miss->score) best_miss = std::move(m);
      continue;
    }
    if (!params.best_match) return m;
    if (!best || m.score > best->score) best = std::move(m);
  }
  if (best) return std::move(*best);
  if (!best_miss) return TemplateMatch{};
  best_miss->valid = false;
  return std::move(*best_miss);
}

}  // namespace

TemplateNotFound::TemplateNotFound(const std::string& key)
    : std::runtime_error(fmt::format("No template file for key {}", key)), key_(key) {}

Ref::Ref(std::vector<std::string> keys) : list_(true) {
  for (auto& k : keys) items_.emplace_back(std::move(k));
}

Ref Ref::list(std::vector<Item> items) {
  Ref r;
  r.items_ = std::move(items);
  r.list_ = true;
  return r;
}

bool Ref::names_loading_screen() const {
  if (!list_) {
    const auto* key = items_.empty() ? nullptr : std::get_if<std::string>(&items_.front());
    return key && text::to_upper(*key).find("LOADING") != std::string::npos;
  }
  return std::any_of(items_.begin(), items_.end(), [](const Item& it) {
    const auto* key = std::get_if<std::string>(&it);
    return key && text::to_upper(*key) == "LOADING";
  });
}

std::string Ref::to_string() const {
  auto one = [](const Item& it) -> std::string {
    if (const auto* key = std::get_if<std::string>(&it)) return *key;
    const cv::Mat& m = std::get<cv::Mat>(it);
    return fmt::format("<image {}x{}>", m.cols, m.rows);
  };
  if (!list_ && items_.size() == 1) return one(items_.front());
  std::string s = "[";
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i) s += ", ";
    const bool is_key = std::holds_alternative<std::string>(items_[i]);
    s += is_key ? "'" + one(items_[i]) + "'" : one(items_[i]);
  }
  return s + "]";
}

Template make_template(std::optional<std::string> name, const cv::Mat& image) {
  Template t;
  t.name = std::move(name);
  if (image.channels() == 4) {
    t.img_bgra = image;
    cv::cvtColor(image, t.img_bgr, cv::COLOR_BGRA2BGR);
    t.alpha_mask = misc::alpha_to_mask(image).value_or(cv::Mat());
  } else if (image.channels() == 3) {
    if (t.name) t.img_bgra = image;
    t.img_bgr = image;
  } else if (image.channels() == 1) {
    if (t.name) t.img_bgra = image;
    cv::cvtColor(image, t.img_bgr, cv::COLOR_GRAY2BGR);
  } else {
    throw std::runtime_error(fmt::format("Unsupported template with {} channels: {}", image.channels(),
                                         t.name.value_or("<image>")));
  }
  cv::cvtColor(t.img_bgr, t.img_gray, cv::COLOR_BGR2GRAY);
  return t;
}

TemplateMap load_templates(const std::filesystem::path& base) {
  TemplateMap store;
  for (const auto& folder : asset_folders()) {
    for (const std::filesystem::path file : misc::list_files_in_folder((base / folder).string())) {
      const std::string fname = file.filename().string();
      if (!text::iends_with(fname, ".png")) continue;
      const std::string key = text::to_upper(fname.substr(0, fname.size() - 4));
      auto img = misc::load_template(file);
      if (!img) continue;
      store.insert_or_assign(key, make_template(key, *img));
    }
  }
  return store;
}

std::mutex& templates_lock() {
  static std::mutex m;
  return m;
}

TemplateStore::TemplateStore(std::filesystem::path base_folder) : base_(std::move(base_folder)) {}

const TemplateMap& TemplateStore::templates() const {
  std::call_once(loaded_, [this] {
    map_ = load_templates(base_);
    logger::debug(fmt::format("Loaded {} templates", map_.size()));
  });
  return map_;
}

const TemplateMap& stored_templates() {
  const TemplateStore* store = in_use<TemplateStore>();
  if (store == nullptr) throw std::logic_error("no template store in use (the program's Services own it)");
  return store->templates();
}

cv::Mat get_template(const std::string& key) {
  const auto& store = stored_templates();
  std::lock_guard<std::mutex> lock(templates_lock());
  const auto it = store.find(text::to_upper(key));
  if (it == store.end()) throw TemplateNotFound(text::to_upper(key));
  return it->second.img_bgr;
}

TemplateMatch match_template(const Template& tpl, const cv::Mat& inp_img, const SearchParams& params) {
  return match_prepared(tpl, detail::prepare(inp_img, params), params);
}

TemplateMatch search(const Ref& ref, const cv::Mat& inp_img, const SearchParams& params) {
  const std::vector<Template> templates = detail::resolve(ref);
  return search_prepared(templates, detail::prepare(inp_img, params), params);
}

namespace {

// Colour searches over a large part of a frame first look at the frame's shared grey picture,
// which costs a third of a colour match: a template that does not come within kGreyMargin of the
// threshold there is not matched in colour. (A place that matches in colour matches its grey
// version as well when grey keeps the template's contrast; the margin leaves room for colour
// differences grey does not show.)
constexpr double kGreyMargin = 0.15;
constexpr int kTwoStageArea = 1280 * 720 / 4;

// The grey look is only for templates whose grey version keeps most of their contrast (not for a
// pattern of colours of one brightness, which grey cannot see).
bool grey_shows(const Template& tpl) {
  cv::Scalar mean, sd, grey_mean, grey_sd;
  cv::meanStdDev(tpl.img_bgr, mean, sd, tpl.alpha_mask);
  cv::meanStdDev(tpl.img_gray, grey_mean, grey_sd, tpl.alpha_mask);
  const double colour_var = (sd[0] * sd[0] + sd[1] * sd[1] + sd[2] * sd[2]) / 3.0;
  return grey_sd[0] * grey_sd[0] >= 0.5 * colour_var;
}

bool two_stage(const screen::Frame& frame, const SearchParams& p) {
  if (p.use_grayscale || p.color_match || frame.bgr().channels() != 3) return false;
  const cv::Rect whole(0, 0, frame.width(), frame.height());
  return (p.roi.value_or(whole) & whole).area() >= kTwoStageArea;
}

}  // namespace

TemplateMatch search(const Ref& ref, const screen::Frame& frame, const SearchParams& params) {
  const std::vector<Template> templates = detail::resolve(ref);
  if (!two_stage(frame, params)) return search_prepared(templates, detail::prepare(frame, params), params);
  SearchParams grey = params;
  grey.use_grayscale = true;
  const detail::Prepared grey_prep = detail::prepare(frame, grey);
  std::vector<Template> candidates;
  std::optional<TemplateMatch> best_grey;
  for (const auto& tpl : templates) {
    if (!grey_shows(tpl)) {
      candidates.push_back(tpl);
      continue;
    }
    TemplateMatch m = match_prepared(tpl, grey_prep, grey);
    if (!m.valid) continue;
    if (m.score >= params.threshold - kGreyMargin) candidates.push_back(tpl);
    if (!best_grey || m.score > best_grey->score) best_grey = std::move(m);
  }
  if (!candidates.empty()) return search_prepared(candidates, detail::prepare(frame, params), params);
  // A miss without a colour match: the best place of the grey look.
  if (!best_grey) return TemplateMatch{};
  best_grey->valid = false;
  return std::move(*best_grey);
}

TemplateMatch search(const Ref& ref, const SearchParams& params) { return search(ref, *screen::grab_frame(), params); }

bool left_strip_is_black(const cv::Mat& img, int strip_width, double limit) {
  const int w = std::clamp(strip_width, 0, img.cols);
  if (w == 0) return false;
  const cv::Scalar mean = cv::mean(img(cv::Rect(0, 0, w, img.rows)));
  double sum = 0;
  for (int c = 0; c < img.channels(); ++c) sum += mean[c];
  return sum / img.channels() < limit;
}

namespace {
void require_positive_threshold(const SearchParams& params) {
  // A blacked-out place scores 0, so a threshold of 0 or less would find it again and again.
  if (!(params.threshold > 0)) throw std::invalid_argument("search_all needs a positive threshold");
}
}  // namespace

std::vector<TemplateMatch> search_all(const Ref& ref, const cv::Mat& inp_img, const SearchParams& params) {
  require_positive_threshold(params);
  const std::vector<Template> templates = detail::resolve(ref);
  return detail::search_all_prepared(templates, detail::prepare(inp_img, params), params);
}

std::vector<TemplateMatch> search_all(const Ref& ref, const screen::Frame& frame, const SearchParams& params) {
  require_positive_threshold(params);
  const std::vector<Template> templates = detail::resolve(ref);
  return detail::search_all_prepared(templates, detail::prepare(frame, params), params);
}

std::vector<TemplateMatch> search_all(const Ref& ref, const SearchParams& params) {
  return search_all(ref, *screen::grab_frame(), params);
}

}  // namespace grindle::template_finder
