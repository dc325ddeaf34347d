#include "sim/screens/ingame_hud.h"

#include <map>
#include <memory>

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "platform/keys.h"
#include "sim/forge/keys_common.h"
#include "sim/forge/layout.h"
#include "sim/forge/paint.h"
#include "sim/screens/pictures.h"

namespace grindle::sim {

namespace L = grindle::forge::layout;
namespace kit = grindle::forge::kit;
using forge::Font;
using forge::Painter;

namespace {

// One painter per thread and name (fonts load once), re-seeded for every use.
Painter& painter(std::uint64_t seed, const std::string& name) {
  thread_local std::map<std::string, std::unique_ptr<Painter>> painters;
  auto& slot = painters[name];
  if (!slot) slot = std::make_unique<Painter>(seed, name);
  slot->rng().seed(forge::stable_hash(name, seed));
  return *slot;
}

std::string grouped(std::int64_t v) {
  const std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return (v < 0 ? "-" : "") + out;
}

// The colour the game prints charges in: a light blue (OpenCV hue about 114).
const cv::Scalar kChargesColour{255, 110, 70};

}  // namespace

namespace {
bool hovers_bar(cv::Point cursor) {
  const cv::Rect bar = L::kXpBar;
  return cv::Rect(bar.x, bar.y - 2, bar.width, bar.height + 4).contains(cursor);
}
}  // namespace

std::string experience_hover_text(std::int64_t experience, std::int64_t next_level) {
  return fmt::format("EXPERIENCE: {} / {}", grouped(experience), grouped(next_level));
}

void draw_experience_bar(cv::Mat& frame, const InGameView& v, std::uint64_t seed, cv::Point cursor) {
  const cv::Rect bar = L::kXpBar;
  cv::rectangle(frame, bar, cv::Scalar(18, 22, 26), cv::FILLED);
  const double share =
      v.experience_next > 0 ? std::clamp(static_cast<double>(v.experience) / static_cast<double>(v.experience_next), 0.0, 1.0)
                            : 0.0;
  const int fill = static_cast<int>(bar.width * share);
  if (fill > 0) cv::rectangle(frame, cv::Rect(bar.x, bar.y + 1, fill, bar.height - 2), cv::Scalar(60, 170, 210), cv::FILLED);
  // The hover text shows while the cursor is on the bar (a pixel or two either side counts).
  if (!hovers_bar(cursor)) return;
  const cv::Rect area = L::roi("xp_bar_text");
  const cv::Rect box(area.x + 4, area.y + 2, area.width - 8, area.height - 4);
  cv::rectangle(frame, box, cv::Scalar(10, 10, 10), cv::FILLED);
  cv::rectangle(frame, box, cv::Scalar(50, 70, 90), 1);
  Painter& p = painter(seed, "sim:xp_hover");
  p.text(frame, experience_hover_text(v.experience, v.experience_next), box, 20, kit::kWhite, Font::sans);
}


std::vector<cv::Rect> text_areas(const InGameView& v, cv::Point cursor) {
  std::vector<cv::Rect> areas;
  if (hovers_bar(cursor)) areas.push_back(L::roi("xp_bar_text"));
  if (!v.right_skill.empty() && v.right_skill_charges) {
    const cv::Rect icon = L::spot("TP_ACTIVE").rect;
    areas.emplace_back(icon.x, icon.y + icon.height / 2, icon.width, icon.height - icon.height / 2);
  }
  if (!v.chat_answer.empty() && v.chat_answer_left > 0) areas.push_back(L::spot("ITEM_PICKUP_ENABLED").rect);
  if (v.chat_open) areas.push_back(L::kChatInput);
  return areas;
}

void draw_skill_slots(cv::Mat& frame, const InGameView& v, std::uint64_t seed) {
  if (v.left_skill.empty()) {
    kit::icon(painter(seed, "sim:left_skill"), L::kLeftSkill.size(), 5).copyTo(frame(L::kLeftSkill));
  } else {
    pictures::draw(frame, v.left_skill, L::kLeftSkill.tl());
  }
  if (v.right_skill.empty()) return;
  pictures::draw_spot(frame, "TP_ACTIVE", v.right_skill);
  if (v.right_skill_charges) {
    // The count sits in the icon's lower right corner with a dark outline, as the game prints it.
    const cv::Rect icon = L::spot("TP_ACTIVE").rect;
    const cv::Rect box(icon.x + 4, icon.y + 22, icon.width - 6, 22);
    Painter& p = painter(seed, "sim:charges");
    const std::string text = std::to_string(*v.right_skill_charges);
    for (const cv::Point d : {cv::Point(-1, 0), cv::Point(1, 0), cv::Point(0, -1), cv::Point(0, 1)}) {
      p.text(frame, text, box + d, 24, kit::kBlack, Font::sans);
    }
    p.text(frame, text, box, 24, kChargesColour, Font::sans);
  }
}

void draw_skill_tree(cv::Mat& frame, std::uint64_t seed) {
  const cv::Rect body = L::kRightPanel;
  Painter& p = painter(seed, "sim:skill_tree");
  p.texture(body.size(), cv::Scalar(24, 22, 30), 6, 3).copyTo(frame(body));
  cv::rectangle(frame, body, cv::Scalar(60, 100, 130), 2);
  cv::rectangle(frame, cv::Rect(body.x, body.y, body.width, 44), cv::Scalar(16, 18, 22), cv::FILLED);
  p.text(frame, "Skill Tree", cv::Rect(920, 58, 160, 24), 19, kit::kGold, Font::serif_bold);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 3; ++c)
      cv::rectangle(frame, cv::Rect(840 + c * 130, 130 + r * 74, 48, 48), cv::Scalar(60, 70, 80), 2);
  pictures::draw_spot(frame, "CLOSE_PANEL_2");
}

void draw_chat(cv::Mat& frame, const InGameView& v, std::uint64_t seed) {
  if (!v.chat_answer.empty() && v.chat_answer_left > 0) pictures::draw_spot(frame, "ITEM_PICKUP_ENABLED", v.chat_answer);
  if (!v.chat_open) return;
  const cv::Rect box = L::kChatInput;
  cv::rectangle(frame, box, cv::Scalar(12, 12, 12), cv::FILLED);
  cv::rectangle(frame, box, cv::Scalar(90, 90, 90), 1);
  Painter& p = painter(seed, "sim:chat");
  const std::string line = "> " + v.chat_input + "_";
  const cv::Size size = p.text_size(line, 16, Font::sans);
  p.text(frame, line, cv::Rect(box.x + 6, box.y, size.width + 2, box.height), 16, kit::kWhite, Font::sans);
}

bool chat_on_key(InGameView& v, const InputEvent& e, bool shift_held) {
  if (e.kind == InputEvent::Kind::text) {
    if (!v.chat_open) return false;
    v.chat_input += e.text;
    return true;
  }
  if (e.kind != InputEvent::Kind::key_down) return false;
  if (!v.chat_open) {
    if (e.key != "enter") return false;
    v.chat_open = true;
    v.chat_input.clear();
    return true;
  }
  if (e.key == "enter") {
    v.chat_open = false;
    const std::string line = v.chat_input;
    v.chat_input.clear();
    if (line.empty()) return true;
    v.chat_sent.push_back(line);
    if (line == "/nopickup") {
      v.item_pickup = !v.item_pickup;
      v.chat_answer = v.item_pickup ? "ITEM_PICKUP_ENABLED" : "ITEM_PICKUP_DISABLED";
      v.chat_answer_left = kChatAnswerSeconds;
    }
    return true;
  }
  if (e.key == "esc") {
    v.chat_open = false;
    v.chat_input.clear();
  } else if (e.key == "up") {
    if (!v.chat_sent.empty()) v.chat_input = v.chat_sent.back();
  } else if (e.key == "backspace") {
    if (!v.chat_input.empty()) v.chat_input.pop_back();
  } else if (e.key == "space") {
    v.chat_input += ' ';
  } else if (const auto c = platform::keys::char_for(e.key, shift_held)) {
    v.chat_input += *c;
  }
  return true;  // modifiers and other keys do nothing while typing
}

void chat_update(InGameView& v, double dt) {
  if (v.chat_answer_left <= 0) return;
  v.chat_answer_left -= dt;
  if (v.chat_answer_left <= 0) v.chat_answer.clear();
}

}  // namespace grindle::sim
