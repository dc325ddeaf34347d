#include "platform/x11/x11_backend.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/window.h"
#include "platform/factory/factory.h"
#include "platform/x11/x11_viewer.h"
#include "screen/screen.h"
#include "services/services.h"
#include "xserver.h"

using namespace std::chrono_literals;
namespace platform = grindle::platform;
namespace x11 = grindle::platform::x11;
using grindle::testing_x11::eventually;
using grindle::testing_x11::XServer;
using x11::ViewerEvent;

namespace {

const char* kTitle = "Diablo II: Resurrected";

// A picture no two pixels of which are alike in a row: x in blue/green, y in red.
platform::ImageBGRA pattern(int w, int h) {
  platform::ImageBGRA img;
  img.resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.pixels.data() + y * img.stride + x * 4;
      p[0] = static_cast<std::uint8_t>(x & 0xff);
      p[1] = static_cast<std::uint8_t>((x >> 8) * 60 + (y & 0x0f));
      p[2] = static_cast<std::uint8_t>(y & 0xff);
      p[3] = 255;
    }
  return img;
}

bool same_pixels(const platform::ImageBGRA& a, const platform::ImageBGRA& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      for (int c = 0; c < 4; ++c)
        if (a.pixels[y * a.stride + x * 4 + c] != b.pixels[y * b.stride + x * 4 + c]) return false;
  return true;
}

std::string self_name() {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string a0;
  std::getline(f, a0, '\0');
  return a0.substr(a0.find_last_of('/') + 1);
}

class X11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new XServer(); }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override { backend_ = x11::make_backend(server_->display()); }

  // Opens the test window and waits until the window manager lists it and it shows `img`.
  std::unique_ptr<x11::Viewer> open_window(const platform::ImageBGRA& img, platform::WindowInfo& info) {
    auto v = std::make_unique<x11::Viewer>(kTitle, 1280, 720, server_->display());
    v->present(img);
    const bool listed = eventually([&] {
      v->poll();
      for (const auto& w : backend_->windows().list())
        if (w.handle == v->handle()) {
          info = w;
          return true;
        }
      return false;
    });
    EXPECT_TRUE(listed) << "the test window never appeared in the window list";
    v->focus();
    v->present(img);
    EXPECT_TRUE(eventually([&] {
      v->poll();
      return v->focused();
    })) << "the test window never got the keyboard focus";
    return v;
  }

  // Collects the viewer's events until `pred` holds for them (or 5 s pass).
  template <class P>
  std::vector<ViewerEvent> collect(x11::Viewer& v, P pred) {
    std::vector<ViewerEvent> all;
    eventually([&] {
      for (auto& e : v.poll())
        if (e.kind != ViewerEvent::Kind::exposed) all.push_back(e);
      return pred(all);
    });
    return all;
  }

  static XServer* server_;
  std::unique_ptr<platform::Backend> backend_;
};
XServer* X11::server_ = nullptr;

TEST_F(X11, UnreachableServerIsOneClearError) {
  try {
    x11::make_backend(":987");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot connect to the X server ':987'"), std::string::npos) << e.what();
  }
  // No display named and none in the environment: the message says so.
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  try {
    x11::make_backend();
    ADD_FAILURE() << "no error without DISPLAY";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("DISPLAY is not set"), std::string::npos) << e.what();
  }
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_STREQ(backend_->name(), "x11");
  EXPECT_EQ(backend_->display().virtual_desktop(), (platform::Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(x11::capture_method(*backend_), "xshm");
}

TEST_F(X11, MonitorsLieOnTheDesktopWithOnePrimary) {
  const auto desktop = backend_->display().virtual_desktop();
  const auto monitors = backend_->display().monitors();
  ASSERT_FALSE(monitors.empty());
  int primary = 0;
  long long area = 0;
  for (const auto& m : monitors) {
    EXPECT_EQ(platform::intersect(m.rect, desktop), m.rect) << "a monitor outside the desktop";
    primary += m.primary ? 1 : 0;
    area += static_cast<long long>(m.rect.width) * m.rect.height;
  }
  EXPECT_EQ(primary, 1);
  EXPECT_GE(area, static_cast<long long>(desktop.width) * desktop.height) << "the monitors leave part of the desktop out";
}

TEST_F(X11, TestWindowIsFoundByTitleAndProcessWithItsClientOrigin) {
  platform::WindowInfo info;
  auto v = open_window(pattern(1280, 720), info);
  EXPECT_EQ(info.title, kTitle);
  EXPECT_EQ(info.pid, static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(info.process_name, self_name());
  EXPECT_EQ(info.client.width, 1280);
  EXPECT_EQ(info.client.height, 720);
  EXPECT_GT(info.client.y, 0) << "openbox puts a title bar above the client area";

  grindle::Services services({.backend = std::move(backend_), .screen_settings = grindle::screen::Settings{}});
  namespace w = grindle::window;
  auto by_title = w::find_d2r_window(w::WindowSpec{std::string(kTitle), std::nullopt});
  auto by_process = w::find_d2r_window(w::WindowSpec{std::nullopt, std::string("platform_x11.*")}, {1, 2});
  ASSERT_TRUE(by_title.has_value());
  ASSERT_TRUE(by_process.has_value());
  EXPECT_EQ(*by_title, (platform::Point{info.client.x, info.client.y}));
  EXPECT_EQ(*by_process, (platform::Point{info.client.x + 1, info.client.y + 2}));
  EXPECT_FALSE(w::find_d2r_window(w::WindowSpec{std::nullopt, std::string("D2R\\.exe")}).has_value());

  // The capture at the reported origin is exactly what the window drew: the origin is right.
  ASSERT_TRUE(grindle::screen::detect_window_once());
  cv::Mat grabbed;
  const cv::Vec3b corner(255, 4 * 60 + (719 & 15), 719 & 0xff);
  EXPECT_TRUE(eventually([&] {
    v->poll();  // redraws on expose
    grabbed = grindle::screen::grab(true);
    return grabbed.size() == cv::Size(1280, 720) && grabbed.at<cv::Vec3b>(0, 0) == cv::Vec3b(0, 0, 0) &&
           grabbed.at<cv::Vec3b>(719, 1279) == corner && grabbed.at<cv::Vec3b>(100, 300) == cv::Vec3b(44, 64, 100);
  }));
}

TEST_F(X11, CaptureReturnsTheDrawnPixelsThroughBothMethodsAndClipsOffDesktopParts) {
  platform::WindowInfo info;
  const platform::ImageBGRA img = pattern(1280, 720);
  auto v = open_window(img, info);
  platform::ImageBGRA got;
  ASSERT_TRUE(eventually([&] {
    v->poll();
    return backend_->display().capture(info.client, got) && same_pixels(got, img);
  })) << "XShm capture differs from the drawn picture";
  x11::force_xgetimage(*backend_, true);
  EXPECT_EQ(x11::capture_method(*backend_), "xgetimage");
  platform::ImageBGRA slow;
  ASSERT_TRUE(backend_->display().capture(info.client, slow));
  EXPECT_TRUE(same_pixels(slow, img));
  x11::force_xgetimage(*backend_, false);

  // A rectangle hanging over the desktop's bottom-right corner: the outside reads black.
  platform::ImageBGRA edge;
  ASSERT_TRUE(backend_->display().capture({1900, 1070, 40, 30}, edge));
  ASSERT_EQ(edge.width, 40);
  const std::uint8_t* outside = edge.pixels.data() + 20 * edge.stride + 30 * 4;
  EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
  EXPECT_EQ(outside[3], 255);
  platform::ImageBGRA none;
  EXPECT_TRUE(backend_->display().capture({-500, -500, 100, 100}, none));
  EXPECT_FALSE(backend_->display().capture({0, 0, 0, 10}, none));
}

// The pixels lent out of the shared segment are the drawn ones, with the part of the rectangle
// that lies on the desktop; the capture into a buffer reuses it without clearing it first.
TEST_F(X11, CaptureViewLendsTheDrawnPixelsAndSaysWhichPartIsOnTheDesktop) {
  platform::WindowInfo info;
  const platform::ImageBGRA img = pattern(1280, 720);
  auto v = open_window(img, info);
  platform::ImageBGRA got;
  ASSERT_TRUE(eventually([&] {
    v->poll();
    return backend_->display().capture(info.client, got) && same_pixels(got, img);
  }));
  for (bool xgetimage : {false, true}) {
    x11::force_xgetimage(*backend_, xgetimage);
    platform::ImageBGRA viewed;
    viewed.resize(img.width, img.height);
    ASSERT_TRUE(backend_->display().capture_view(info.client, [&](const platform::PixelView& view) {
      EXPECT_EQ(view.part, (platform::Rect{0, 0, img.width, img.height}));
      for (int y = 0; y < view.part.height; ++y)
        for (int x = 0; x < view.part.width; ++x)
          for (int c = 0; c < 3; ++c)
            viewed.pixels[static_cast<std::size_t>(y * viewed.stride + x * 4 + c)] =
                view.data[static_cast<std::size_t>(y) * static_cast<std::size_t>(view.stride) + static_cast<std::size_t>(x) * 4 + c];
    })) << x11::capture_method(*backend_);
    for (std::size_t i = 3; i < viewed.pixels.size(); i += 4) viewed.pixels[i] = img.pixels[i];
    EXPECT_TRUE(same_pixels(viewed, img)) << x11::capture_method(*backend_);
  }
  x11::force_xgetimage(*backend_, false);
  // Over the bottom-right corner of the 1920 x 1080 desktop: only the top-left 20 x 10 is on it.
  bool called = false;
  ASSERT_TRUE(backend_->display().capture_view({1900, 1070, 40, 30}, [&](const platform::PixelView& view) {
    called = true;
    EXPECT_EQ(view.part, (platform::Rect{0, 0, 20, 10}));
  }));
  EXPECT_TRUE(called);
  // A reused buffer: the part off the desktop is black again after a capture that drew there.
  platform::ImageBGRA reused = got;
  ASSERT_TRUE(backend_->display().capture({1900, 1070, 40, 30}, reused));
  const std::uint8_t* outside = reused.pixels.data() + 20 * reused.stride + 30 * 4;
  EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
  EXPECT_EQ(outside[3], 255);
}

TEST_F(X11, XTestMouseAndKeysArriveInTheWindow) {
  platform::WindowInfo info;
  auto v = open_window(pattern(1280, 720), info);
  auto& mouse = backend_->mouse();
  mouse.move_to({info.client.x + 100, info.client.y + 50});
  EXPECT_EQ(mouse.position(), (platform::Point{info.client.x + 100, info.client.y + 50}));
  mouse.press(platform::Button::left);
  mouse.release(platform::Button::left);
  mouse.press(platform::Button::right);
  mouse.release(platform::Button::right);
  mouse.wheel(-2);
  auto ev = collect(*v, [](const auto& all) {
    int n = 0;
    for (const auto& e : all) n += e.kind == ViewerEvent::Kind::wheel;
    return n >= 2;
  });
  std::vector<std::string> seen;
  for (const auto& e : ev) {
    if (e.kind == ViewerEvent::Kind::motion) continue;
    std::string s = e.kind == ViewerEvent::Kind::button_down ? "down" : e.kind == ViewerEvent::Kind::button_up ? "up" : "wheel";
    s += e.kind == ViewerEvent::Kind::wheel ? std::to_string(e.notches)
                                            : (e.button == platform::Button::left ? " left" : " right");
    s += " " + std::to_string(e.pos.x) + "," + std::to_string(e.pos.y);
    seen.push_back(s);
  }
  const std::vector<std::string> want = {"down left 100,50", "up left 100,50", "down right 100,50",
                                         "up right 100,50",  "wheel-1 100,50", "wheel-1 100,50"};
  EXPECT_EQ(seen, want);

  auto& kb = backend_->keyboard();
  EXPECT_TRUE(kb.send("shift + a"));
  EXPECT_TRUE(kb.send("f11"));
  EXPECT_TRUE(kb.write("b/"));
  EXPECT_FALSE(kb.send("shift + nokey"));
  auto keys = collect(*v, [](const auto& all) {
    int ups = 0;
    for (const auto& e : all) ups += e.kind == ViewerEvent::Kind::key_up;
    return ups >= 5;
  });
  std::vector<std::string> kseen;
  for (const auto& e : keys)
    if (e.kind == ViewerEvent::Kind::key_down) kseen.push_back(e.key);
  const std::vector<std::string> kwant = {"shift", "a", "f11", "b", "/"};
  EXPECT_EQ(kseen, kwant);

  // Characters without a key of their own arrive as their keysyms (Latin-1 and beyond).
  EXPECT_TRUE(kb.write("\xC3\xA9\xE2\x82\xAC"));  // e-acute, euro sign
  auto uni = collect(*v, [](const auto& all) {
    int downs = 0;
    for (const auto& e : all) downs += e.kind == ViewerEvent::Kind::key_down;
    return downs >= 2;
  });
  std::vector<unsigned long> syms;
  for (const auto& e : uni)
    if (e.kind == ViewerEvent::Kind::key_down) syms.push_back(e.keysym);
  EXPECT_EQ(syms, (std::vector<unsigned long>{0xe9, 0x10020ac}));
  EXPECT_FALSE(kb.write("\xC3"));  // a cut-off sequence
}

TEST_F(X11, GrabbedHotkeyFiresWithAndWithoutCapsLockAndATakenKeyIsRefused) {
  std::atomic<int> fired{0};
  auto id = backend_->keyboard().add_hotkey("ctrl + f9", [&] { ++fired; });
  ASSERT_TRUE(id.has_value());
  EXPECT_FALSE(backend_->keyboard().add_hotkey("f9 + Ctrl", [] {}).has_value()) << "registered twice";
  EXPECT_FALSE(backend_->keyboard().add_hotkey("f9 + f10", [] {}).has_value()) << "two keys that are not modifiers";
  backend_->keyboard().send("ctrl + f9");
  EXPECT_TRUE(eventually([&] { return fired.load() == 1; }));
  backend_->keyboard().send("f9");  // without ctrl: not the hotkey
  backend_->keyboard().send("caps lock");
  backend_->keyboard().send("ctrl + f9");
  EXPECT_TRUE(eventually([&] { return fired.load() == 2; }));
  backend_->keyboard().send("caps lock");
  EXPECT_EQ(fired.load(), 2);
  // A held key repeats its press: the hotkey fires once until the key is let go.
  backend_->keyboard().press("ctrl + f9");
  grindle::clock::sleep(1.0s);  // long enough for the server's auto-repeat to start
  backend_->keyboard().release("ctrl + f9");
  EXPECT_TRUE(eventually([&] { return fired.load() == 3; }));
  grindle::clock::sleep(0.2s);
  EXPECT_EQ(fired.load(), 3);

  // Another client holding the same grab: BadAccess is trapped, the grab refused, nothing ends.
  auto other = x11::make_backend(server_->display());
  EXPECT_FALSE(other->keyboard().add_hotkey("ctrl + f9", [] {}).has_value());
  EXPECT_TRUE(other->keyboard().add_hotkey("ctrl + f10", [] {}).has_value());

  backend_->keyboard().remove_hotkey(*id);
  backend_->keyboard().send("ctrl + f9");
  grindle::clock::sleep(0.2s);
  EXPECT_EQ(fired.load(), 3);
}

TEST_F(X11, TopmostIsRequestedThroughEwmh) {
  platform::WindowInfo info;
  auto v = open_window(pattern(1280, 720), info);
  grindle::Services services({.backend = std::move(backend_)});
  testing::internal::CaptureStdout();
  grindle::window::set_d2r_always_on_top();
  EXPECT_TRUE(eventually([&] { return grindle::testing_x11::has_state_above(server_->display(), v->handle()); }));
  grindle::window::restore_d2r_window_visibility();
  EXPECT_TRUE(eventually([&] { return !grindle::testing_x11::has_state_above(server_->display(), v->handle()); }));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Set D2R to be always on top\nRestored D2R window visibility\n");
}

TEST_F(X11, ProcessesStartWithAnArgumentVectorAndEndByImageName) {
  // A private copy of sleep under a name nobody else uses.
  const std::string name = "grindle-sleeper-" + std::to_string(getpid());
  const std::filesystem::path exe = std::filesystem::temp_directory_path() / name;
  std::filesystem::copy_file("/bin/sleep", exe, std::filesystem::copy_options::overwrite_existing);
  auto& p = backend_->processes();
  EXPECT_FALSE(p.exists(name));
  // One argument with a blank and a semicolon: a shell would split it; an argument vector not.
  EXPECT_TRUE(p.start(exe.string(), {"30"}, "/tmp"));
  EXPECT_TRUE(eventually([&] { return p.exists(name); }));
  bool listed = false;
  for (const auto& info : p.list()) listed = listed || info.image_name == name;
  EXPECT_TRUE(listed);
  EXPECT_EQ(p.terminate(name), 1);
  EXPECT_TRUE(eventually([&] { return !p.exists(name); }));
  const std::filesystem::path marker = std::filesystem::temp_directory_path() / (name + " marker; touch hacked");
  EXPECT_TRUE(p.start("/bin/touch", {marker.string()}));
  EXPECT_TRUE(eventually([&] { return std::filesystem::exists(marker); }));
  std::filesystem::remove(marker);
  EXPECT_FALSE(p.start("/nonexistent/program", {}));
  std::filesystem::remove(exe);
}

}  // namespace

#include "input/custom_mouse.h"

namespace {

TEST_F(X11, TheSimulatedGameInItsOwnWindowIsPlayedThroughTheBackEnd) {
  // grindle-sim under a name of its own (so terminating it touches nothing else).
  const std::string name = "D2R-" + std::to_string(getpid()) + ".exe";
  const std::filesystem::path link = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove(link);
  std::filesystem::create_symlink(GRINDLE_SIM_EXE, link);
  auto& procs = backend_->processes();
  ASSERT_TRUE(procs.start(link.string(), {"--clean", "--fps", "60"}));
  platform::WindowInfo game;
  ASSERT_TRUE(eventually([&] {
    for (const auto& w : backend_->windows().list())
      if (w.title == kTitle && w.process_name == name) {
        game = w;
        return true;
      }
    return false;
  })) << "grindle-sim's window did not appear";
  EXPECT_EQ(game.client.width, 1280);

  grindle::screen::Settings st;
  st.process_name_regex = "D2R-\\d+\\.exe";
  grindle::Services services({.backend = std::move(backend_), .screen_settings = st});
  ASSERT_TRUE(grindle::screen::detect_window_once());
  grindle::custom_mouse::set_click_guard(std::nullopt);
  grindle::custom_mouse::mouse::move(grindle::screen::convert_screen_to_monitor(cv::Point(700, 600)), grindle::custom_mouse::Move::absolute, 0);
  // The test card draws a red cross at the cursor.
  EXPECT_TRUE(eventually([&] { return grindle::screen::grab(true).at<cv::Vec3b>(600, 700) == cv::Vec3b(0, 0, 255); }));
  EXPECT_EQ(platform::get().processes().terminate(name), 1);
  EXPECT_TRUE(eventually([&] {
    for (const auto& w : platform::get().windows().list())
      if (w.process_name == name) return false;
    return true;
  }));
  std::filesystem::remove(link);
}

}  // namespace
