#include "sim/core/desktop.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/keys.h"
#include "utils/logger.h"
#include "utils/text.h"

namespace grindle::sim {

namespace {
bool contains(const platform::Rect& r, platform::Point p) {
  return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
}
std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

Desktop::Desktop(platform::Rect bounds) : bounds_(bounds), cursor_{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2} {}

// The hotkey thread goes first (its object stops and joins it): it uses the other members.
Desktop::~Desktop() { hk_thread_.reset(); }

// ---- windows ----

platform::WindowHandle Desktop::add_window(SimWindow w) {
  std::lock_guard lk(m_);
  w.handle = ++next_handle_;
  auto pos = windows_.begin();
  if (!w.topmost)
    pos = std::find_if(windows_.begin(), windows_.end(), [](const SimWindow& o) { return !o.topmost; });
  windows_.insert(pos, w);
  return w.handle;
}

bool Desktop::remove_window(platform::WindowHandle h) {
  std::lock_guard lk(m_);
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.handle == h; });
  if (it == windows_.end()) return false;
  windows_.erase(it);
  return true;
}

bool Desktop::move_window(platform::WindowHandle h, platform::Point origin) {
  std::lock_guard lk(m_);
  for (SimWindow& w : windows_) {
    if (w.handle != h) continue;
    w.client.x = origin.x;
    w.client.y = origin.y;
    return true;
  }
  return false;
}

bool Desktop::set_topmost(platform::WindowHandle h, bool topmost) {
  std::lock_guard lk(m_);
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.handle == h; });
  if (it == windows_.end()) return false;
  SimWindow w = *it;
  windows_.erase(it);
  w.topmost = topmost;
  // Topmost: in front of everything. Not topmost: in front of the other normal windows.
  auto pos = topmost ? windows_.begin()
                     : std::find_if(windows_.begin(), windows_.end(), [](const SimWindow& o) { return !o.topmost; });
  windows_.insert(pos, w);
  return true;
}

std::optional<SimWindow> Desktop::window(platform::WindowHandle h) const {
  std::lock_guard lk(m_);
  for (const SimWindow& w : windows_)
    if (w.handle == h) return w;
  return std::nullopt;
}

std::optional<SimWindow> Desktop::find_window(const std::string& title) const {
  std::lock_guard lk(m_);
  for (const SimWindow& w : windows_)
    if (w.title == title) return w;
  return std::nullopt;
}

std::vector<platform::WindowInfo> Desktop::list_windows() const {
  std::lock_guard lk(m_);
  std::vector<platform::WindowInfo> out;
  for (const SimWindow& w : windows_) {
    platform::WindowInfo i;
    i.handle = w.handle;
    i.title = w.title;
    i.pid = w.pid;
    i.client = w.client;
    for (const SimProcess& p : processes_)
      if (p.pid == w.pid) i.process_name = p.image_name;
    out.push_back(i);
  }
  return out;
}

std::vector<SimWindow> Desktop::z_order_locked() const { return windows_; }

// ---- processes ----

std::uint32_t Desktop::add_process(const std::string& image_name, std::function<void()> on_terminate) {
  std::lock_guard lk(m_);
  next_pid_ += 4;
  processes_.push_back(SimProcess{next_pid_, image_name, std::move(on_terminate)});
  return next_pid_;
}

std::vector<platform::ProcessInfo> Desktop::processes() const {
  std::lock_guard lk(m_);
  std::vector<platform::ProcessInfo> out;
  for (const SimProcess& p : processes_) out.push_back({p.pid, p.image_name});
  return out;
}

bool Desktop::process_exists(const std::string& image_name) const {
  std::lock_guard lk(m_);
  const std::string want = text::to_lower(image_name);
  return std::any_of(processes_.begin(), processes_.end(), [&](const SimProcess& p) { return text::to_lower(p.image_name) == want; });
}

int Desktop::terminate(const std::string& image_name) {
  const std::string want = text::to_lower(image_name);
  return terminate_if([&](const SimProcess& p) { return text::to_lower(p.image_name) == want; });
}

bool Desktop::terminate_pid(std::uint32_t pid) {
  return terminate_if([&](const SimProcess& p) { return p.pid == pid; }) > 0;
}

int Desktop::terminate_if(const std::function<bool(const SimProcess&)>& which) {
  std::vector<std::function<void()>> hooks;
  int n = 0;
  {
    std::lock_guard lk(m_);
    for (auto it = processes_.begin(); it != processes_.end();) {
      if (!which(*it)) {
        ++it;
        continue;
      }
      const std::uint32_t pid = it->pid;
      if (it->on_terminate) hooks.push_back(it->on_terminate);
      windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.pid == pid; }),
                     windows_.end());
      it = processes_.erase(it);
      ++n;
    }
  }
  for (auto& h : hooks) h();
  return n;
}

void Desktop::remove_process(std::uint32_t pid) {
  std::lock_guard lk(m_);
  processes_.erase(std::remove_if(processes_.begin(), processes_.end(), [&](const SimProcess& p) { return p.pid == pid; }),
                   processes_.end());
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const SimWindow& w) { return w.pid == pid; }),
                 windows_.end());
}

void Desktop::register_program(const std::string& image_name, Launcher launcher) {
  std::lock_guard lk(m_);
  programs_[text::to_lower(image_name)] = std::move(launcher);
}

bool Desktop::start(const std::string& executable, const std::vector<std::string>& arguments,
                    const std::string& working_directory) {
  StartRecord rec{executable, arguments, working_directory, clock::to_seconds(clock::now())};
  Launcher launcher;
  {
    std::lock_guard lk(m_);
    starts_.push_back(rec);
    auto it = programs_.find(text::to_lower(base_name(executable)));
    if (it == programs_.end()) return false;
    launcher = it->second;
  }
  return launcher(*this, rec);
}

std::vector<StartRecord> Desktop::starts() const {
  std::lock_guard lk(m_);
  return starts_;
}

bool Desktop::shutdown() {
  std::lock_guard lk(m_);
  shutdown_ = true;
  return true;
}

bool Desktop::shutdown_requested() const {
  std::lock_guard lk(m_);
  return shutdown_;
}

// ---- input ----

platform::Point Desktop::cursor() const {
  std::lock_guard lk(m_);
  return cursor_;
}

void Desktop::record(InputEvent e) {
  e.time = clock::to_seconds(clock::now());
  std::lock_guard lk(m_);
  e.pos = cursor_;
  events_.push_back(e);
}

void Desktop::deliver(const InputEvent& e, bool keyboard) {
  std::shared_ptr<WindowContent> target;
  platform::Point client;
  {
    std::lock_guard lk(m_);
    if (drop_input_) return;
    for (const SimWindow& w : windows_) {
      if (!keyboard && !contains(w.client, cursor_)) continue;
      target = w.content;
      client = {cursor_.x - w.client.x, cursor_.y - w.client.y};
      break;
    }
  }
  if (target) target->on_input(e, client);
}

void Desktop::move_cursor(platform::Point p) {
  {
    std::lock_guard lk(m_);
    p.x = std::clamp(p.x, bounds_.x, bounds_.x + bounds_.width - 1);
    p.y = std::clamp(p.y, bounds_.y, bounds_.y + bounds_.height - 1);
    cursor_ = p;
  }
  InputEvent e;
  e.kind = InputEvent::Kind::mouse_move;
  record(e);
  e.pos = p;
  e.time = clock::to_seconds(clock::now());
  deliver(e, false);
}

void Desktop::button(platform::Button b, bool down) {
  {
    std::lock_guard lk(m_);
    if (down)
      buttons_down_.insert(b);
    else
      buttons_down_.erase(b);
  }
  InputEvent e;
  e.kind = down ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
  e.button = b;
  record(e);
  e.pos = cursor();
  e.time = clock::to_seconds(clock::now());
  deliver(e, false);
}

void Desktop::wheel(int notches) {
  InputEvent e;
  e.kind = InputEvent::Kind::wheel;
  e.notches = notches;
  record(e);
  e.pos = cursor();
  e.time = clock::to_seconds(clock::now());
  deliver(e, false);
}

void Desktop::key(const std::string& k, bool down) {
  {
    std::lock_guard lk(m_);
    if (down)
      keys_down_.insert(k);
    else
      keys_down_.erase(k);
  }
  InputEvent e;
  e.kind = down ? InputEvent::Kind::key_down : InputEvent::Kind::key_up;
  e.key = k;
  record(e);
  e.pos = cursor();
  e.time = clock::to_seconds(clock::now());
  deliver(e, true);
}

void Desktop::text(const std::string& utf8_char) {
  InputEvent e;
  e.kind = InputEvent::Kind::text;
  e.text = utf8_char;
  record(e);
  e.pos = cursor();
  e.time = clock::to_seconds(clock::now());
  deliver(e, true);
}

std::set<std::string> Desktop::keys_down() const {
  std::lock_guard lk(m_);
  return keys_down_;
}

std::set<platform::Button> Desktop::buttons_down() const {
  std::lock_guard lk(m_);
  return buttons_down_;
}

void Desktop::set_drop_input(bool drop) {
  std::lock_guard lk(m_);
  drop_input_ = drop;
}

std::vector<InputEvent> Desktop::events() const {
  std::lock_guard lk(m_);
  return events_;
}

std::size_t Desktop::event_count() const {
  std::lock_guard lk(m_);
  return events_.size();
}

void Desktop::clear_events() {
  std::lock_guard lk(m_);
  events_.clear();
}

// ---- hotkeys ----

std::optional<platform::HotkeyId> Desktop::add_hotkey(const std::string& combination, std::function<void()> callback) {
  platform::keys::ParseResult r = platform::keys::parse(combination);
  if (!r.ok() || r.keys.empty() || !callback) return std::nullopt;
  std::lock_guard lk(m_);
  std::vector<std::string> sorted = r.keys;
  std::sort(sorted.begin(), sorted.end());
  for (const auto& [id, hk] : hotkeys_) {
    std::vector<std::string> other = hk.keys;
    std::sort(other.begin(), other.end());
    if (other == sorted) return std::nullopt;  // already taken, as a real desktop refuses it
  }
  const platform::HotkeyId id = next_hotkey_++;
  hotkeys_[id] = Hotkey{r.keys, platform::keys::normalize(combination), std::move(callback)};
  return id;
}

void Desktop::remove_hotkey(platform::HotkeyId id) {
  std::lock_guard lk(m_);
  hotkeys_.erase(id);
}

std::vector<std::string> Desktop::hotkeys() const {
  std::lock_guard lk(m_);
  std::vector<std::string> out;
  for (const auto& [id, hk] : hotkeys_) out.push_back(hk.combination);
  return out;
}

bool Desktop::fire_hotkey(const std::string& combination) {
  platform::keys::ParseResult r = platform::keys::parse(combination);
  if (!r.ok() || r.keys.empty()) return false;
  std::sort(r.keys.begin(), r.keys.end());
  std::function<void()> cb;
  {
    std::lock_guard lk(m_);
    for (const auto& [id, hk] : hotkeys_) {
      std::vector<std::string> k = hk.keys;
      std::sort(k.begin(), k.end());
      if (k == r.keys) cb = hk.callback;
    }
  }
  if (!cb) return false;
  {
    std::lock_guard lk(hk_m_);
    hk_queue_.push_back(std::move(cb));
    if (!hk_thread_) hk_thread_ = std::make_unique<threads::CancellableThread>([this] { hotkey_loop(); }, "sim hotkeys");
  }
  hk_cv_.notify_all();
  return true;
}

void Desktop::wait_hotkeys_idle() {
  std::unique_lock lk(hk_m_);
  hk_cv_.wait(lk, [&] { return hk_queue_.empty() && hk_running_ == 0; });
}

void Desktop::hotkey_loop() {
  while (true) {
    std::function<void()> cb;
    {
      std::unique_lock lk(hk_m_);
      hk_cv_.wait(lk, [&] { return !hk_queue_.empty(); });  // ends with ThreadCancelled on a stop
      cb = std::move(hk_queue_.front());
      hk_queue_.pop_front();
      ++hk_running_;
    }
    try {
      cb();
    } catch (const std::exception& e) {
      logger::error(std::string("Hotkey action failed: ") + e.what());
    } catch (const threads::ThreadCancelled&) {
      std::lock_guard lk(hk_m_);
      --hk_running_;
      hk_cv_.notify_all();
      throw;
    }
    {
      std::lock_guard lk(hk_m_);
      --hk_running_;
    }
    hk_cv_.notify_all();
  }
}

// ---- capture ----

void Desktop::set_capture_delay(double seconds) {
  std::lock_guard lk(m_);
  capture_delay_ = seconds;
}

bool Desktop::capture(const platform::Rect& rect, platform::ImageBGRA& out) {
  if (rect.width <= 0 || rect.height <= 0) return false;
  double delay = 0;
  {
    std::lock_guard lk(m_);
    delay = capture_delay_;
  }
  if (delay > 0) clock::sleep(clock::seconds(delay));
  out.resize(rect.width, rect.height);
  cv::Mat dst(rect.height, rect.width, CV_8UC4, out.pixels.data(), static_cast<std::size_t>(out.stride));
  dst.setTo(cv::Scalar(0, 0, 0, 255));
  const platform::Rect visible = platform::intersect(rect, bounds_);
  if (visible.empty()) return true;
  auto local = [&](const platform::Rect& r) { return cv::Rect(r.x - rect.x, r.y - rect.y, r.width, r.height); };
  dst(local(visible)).setTo(cv::Scalar(background_[0], background_[1], background_[2], 255));
  std::vector<SimWindow> order;
  {
    std::lock_guard lk(m_);
    order = z_order_locked();
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {  // back to front
    const SimWindow& w = *it;
    const platform::Rect part = platform::intersect(w.client, visible);
    if (part.empty()) continue;
    cv::Mat frame(w.client.height, w.client.width, CV_8UC3, cv::Scalar(128, 128, 128));
    if (w.content) w.content->render(frame);
    if (frame.rows != w.client.height || frame.cols != w.client.width || frame.type() != CV_8UC3) return false;
    const cv::Rect src(part.x - w.client.x, part.y - w.client.y, part.width, part.height);
    cv::Mat target = dst(local(part));
    cv::cvtColor(frame(src), target, cv::COLOR_BGR2BGRA);
  }
  std::lock_guard lk(m_);
  if (record_count_) {
    recorded_.push_back(RecordedFrame{clock::to_seconds(clock::now()), rect, dst.clone()});
    while (recorded_.size() > record_count_) recorded_.pop_front();
  }
  return true;
}

void Desktop::record_frames(std::size_t count) {
  std::lock_guard lk(m_);
  record_count_ = count;
  while (recorded_.size() > record_count_) recorded_.pop_front();
}

std::vector<Desktop::RecordedFrame> Desktop::recorded_frames() const {
  std::lock_guard lk(m_);
  return {recorded_.begin(), recorded_.end()};
}

std::vector<std::string> Desktop::save_recording(const std::string& folder) const {
  std::vector<std::string> written;
  std::filesystem::create_directories(folder);
  const auto frames = recorded_frames();
  for (std::size_t i = 0; i < frames.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "frame_%02zu_%.3f.png", i, frames[i].time);
    const std::string path = (std::filesystem::path(folder) / name).string();
    if (cv::imwrite(path, frames[i].bgra)) written.push_back(path);
  }
  const std::string events_path = (std::filesystem::path(folder) / "events.txt").string();
  std::ofstream out(events_path);
  for (const InputEvent& e : events()) out << to_string(e) << "\n";
  if (out) written.push_back(events_path);
  return written;
}

}  // namespace grindle::sim
