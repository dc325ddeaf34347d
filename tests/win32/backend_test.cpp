// The Windows back end against a real window of this process titled like the game's, painting
// a known pattern, with the input it receives recorded from its message queue.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/factory/factory.h"
#include "platform/platform.h"
#include "platform/win32/text.h"
#include "test_window.h"

namespace grindle::platform::win32 {
namespace {

using test::Message;
using test::TestWindow;

constexpr int kWindowX = 40;
constexpr int kWindowY = 30;

std::wstring module_path() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

void print_to_stderr(LogLevel, const std::string& message) { std::fprintf(stderr, "[platform] %s\n", message.c_str()); }

class Win32Backend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_log_sink(print_to_stderr);
    backend_ = create_backend("native").release();
    window_ = new TestWindow(L"Diablo II: Resurrected", kWindowX, kWindowY, TestWindow::kWidth, TestWindow::kHeight,
                             true);
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
    delete backend_;
    backend_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(test::bring_to_front(window_->hwnd())) << "the test window cannot be made foreground";
    window_->clear();
  }

  static WindowHandle handle() { return static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(window_->hwnd())); }
  static Point client_origin() {
    POINT p{0, 0};
    ClientToScreen(window_->hwnd(), &p);
    return Point{p.x, p.y};
  }

  static Backend* backend_;
  static TestWindow* window_;
};
Backend* Win32Backend::backend_ = nullptr;
TestWindow* Win32Backend::window_ = nullptr;

// The Windows program drives the real game: its factory offers no simulated one.
TEST(Win32Factory, HasNoSimulatedGameBackEnd) {
  try {
    auto backend = create_backend("sim");
    ADD_FAILURE() << "create_backend(\"sim\") gave the back end " << backend->name();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "platform back end 'sim' is not available in this build");
  }
}

TEST_F(Win32Backend, NativeIsTheWin32BackEndAndDpiAware) {
  EXPECT_STREQ(backend_->name(), "win32");
  EXPECT_TRUE(IsProcessDPIAware()) << "coordinates would be scaled on monitors above 100 %";
}

// ---- windows ----

TEST_F(Win32Backend, GameWindowIsFoundByTitleAndByProcess) {
  const auto windows = backend_->windows().list();
  const std::wstring exe = file_name_of(module_path());
  const std::regex title_expression("Diablo II: Resurrected");
  const std::regex process_expression("win32_backend_tests\\.exe", std::regex::icase);
  const WindowInfo* by_title = nullptr;
  const WindowInfo* by_process = nullptr;
  for (const auto& w : windows) {
    if (!by_title && std::regex_match(w.title, title_expression)) by_title = &w;
    // The first window of this program: the game window, not a hidden helper of the process.
    if (!by_process && std::regex_match(w.process_name, process_expression)) by_process = &w;
  }
  ASSERT_NE(by_title, nullptr);
  ASSERT_NE(by_process, nullptr);
  EXPECT_EQ(by_title->handle, handle());
  EXPECT_EQ(by_process->handle, handle());
  EXPECT_EQ(by_title->pid, GetCurrentProcessId());
  EXPECT_EQ(by_title->process_name, narrow(exe));
  EXPECT_EQ(by_title->client, (Rect{client_origin().x, client_origin().y, TestWindow::kWidth, TestWindow::kHeight}));
  // The client area starts inside the frame: below the caption, right of the border.
  RECT outer{};
  GetWindowRect(window_->hwnd(), &outer);
  EXPECT_GT(by_title->client.y, outer.top);
  EXPECT_GE(by_title->client.x, outer.left);
}

TEST_F(Win32Backend, VisibleWindowsAreListedFrontToBack) {
  auto index_of = [&](HWND hwnd) {
    const auto windows = backend_->windows().list();
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i].handle == static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(hwnd))) return static_cast<int>(i);
    }
    return -1;
  };
  // A title beyond ASCII (and beyond the basic plane) comes out as UTF-8.
  TestWindow other(L"Grindle z-order probe \u00e9\u2713\U0001D11E", 1380, 820, 160, 100, false);
  ASSERT_TRUE(test::bring_to_front(other.hwnd()));
  int game = index_of(window_->hwnd()), probe = index_of(other.hwnd());
  ASSERT_GE(game, 0);
  ASSERT_GE(probe, 0);
  EXPECT_LT(probe, game);
  for (const auto& w : backend_->windows().list()) {
    if (w.handle == static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(other.hwnd()))) {
      EXPECT_EQ(w.title, "Grindle z-order probe \xc3\xa9\xe2\x9c\x93\xf0\x9d\x84\x9e");
    }
  }
  // Raised by z-order alone, without activation. (Activating it would raise it on Windows,
  // but not under Wine without a window manager.)
  ASSERT_TRUE(SetWindowPos(window_->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  game = index_of(window_->hwnd());
  probe = index_of(other.hwnd());
  EXPECT_LT(game, probe);

  ShowWindow(other.hwnd(), SW_HIDE);
  EXPECT_EQ(index_of(other.hwnd()), -1) << "a hidden window is listed";
  ShowWindow(other.hwnd(), SW_SHOWNOACTIVATE);
  EXPECT_GE(index_of(other.hwnd()), 0);
}

TEST_F(Win32Backend, AHungWindowDoesNotBlockTheList) {
  TestWindow hung(L"Grindle hung window", 1380, 820, 160, 100, false);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  hung.hang_until(release);
  struct Job {
    Backend* backend;
    std::vector<WindowInfo> windows;
  } job{backend_, {}};
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* j = static_cast<Job*>(p);
        j->windows = j->backend->windows().list();
        return 0;
      },
      &job, 0, nullptr);
  const DWORD finished = WaitForSingleObject(worker, 10000);
  SetEvent(release);
  WaitForSingleObject(worker, INFINITE);
  CloseHandle(worker);
  CloseHandle(release);
  ASSERT_EQ(finished, WAIT_OBJECT_0) << "listing the windows waited for the hung window";
  bool found = false;
  for (const auto& w : job.windows) found = found || w.title == "Grindle hung window";
  EXPECT_TRUE(found);
}

TEST_F(Win32Backend, TopmostIsSetAndClearedKeepingPlaceAndSize) {
  RECT before{};
  GetWindowRect(window_->hwnd(), &before);
  auto topmost = [] { return (GetWindowLongPtrW(window_->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  ASSERT_FALSE(topmost());
  ASSERT_TRUE(backend_->windows().set_topmost(handle(), true));
  EXPECT_TRUE(topmost());
  RECT during{};
  GetWindowRect(window_->hwnd(), &during);
  EXPECT_TRUE(EqualRect(&before, &during));
  ASSERT_TRUE(backend_->windows().set_topmost(handle(), false));
  EXPECT_FALSE(topmost());
  RECT after{};
  GetWindowRect(window_->hwnd(), &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(Win32Backend, TopmostOfAClosedWindowFails) {
  HWND gone = nullptr;
  {
    TestWindow other(L"Grindle short-lived", 1380, 820, 160, 100, false);
    gone = other.hwnd();
  }
  EXPECT_FALSE(backend_->windows().set_topmost(static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(gone)), true));
}

// ---- display ----

TEST_F(Win32Backend, MonitorsLieInTheVirtualDesktop) {
  const Rect desktop = backend_->display().virtual_desktop();
  const auto monitors = backend_->display().monitors();
  ASSERT_FALSE(monitors.empty());
  int primaries = 0;
  Rect bounds = monitors[0].rect;
  for (const auto& m : monitors) {
    primaries += m.primary ? 1 : 0;
    EXPECT_EQ(intersect(m.rect, desktop), m.rect);
    const int x1 = std::max(bounds.x + bounds.width, m.rect.x + m.rect.width);
    const int y1 = std::max(bounds.y + bounds.height, m.rect.y + m.rect.height);
    bounds.x = std::min(bounds.x, m.rect.x);
    bounds.y = std::min(bounds.y, m.rect.y);
    bounds.width = x1 - bounds.x;
    bounds.height = y1 - bounds.y;
  }
  EXPECT_EQ(primaries, 1);
  EXPECT_EQ(bounds, desktop);
}

// Counts the pixels of `image` that differ from the pattern at client offset (ox, oy).
int pattern_mismatches(const ImageBGRA& image, int ox, int oy, std::string& first) {
  int bad = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y) * image.stride + x * 4];
      std::uint8_t b, g, r;
      test::pattern_bgr(x + ox, y + oy, b, g, r);
      if (p[0] != b || p[1] != g || p[2] != r || p[3] != 255) {
        if (bad++ == 0) {
          std::ostringstream s;
          s << "at (" << x << "," << y << ") got " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << ","
            << int(p[3]) << " want " << int(b) << "," << int(g) << "," << int(r) << ",255";
          first = s.str();
        }
      }
    }
  }
  return bad;
}

TEST_F(Win32Backend, CaptureOfTheFoundClientAreaIsThePattern) {
  RedrawWindow(window_->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Rect client;
  for (const auto& w : backend_->windows().list()) {
    if (w.handle == handle()) client = w.client;
  }
  ASSERT_EQ(client.width, TestWindow::kWidth);
  ImageBGRA image;
  ASSERT_TRUE(backend_->display().capture(client, image));
  ASSERT_EQ(image.width, TestWindow::kWidth);
  ASSERT_EQ(image.height, TestWindow::kHeight);
  ASSERT_GE(image.stride, image.width * 4);
  std::string first;
  EXPECT_EQ(pattern_mismatches(image, 0, 0, first), 0) << first;

  // A part of it, as the screen objects read a region.
  ImageBGRA part;
  ASSERT_TRUE(backend_->display().capture(Rect{client.x + 300, client.y + 270, 333, 257}, part));
  EXPECT_EQ(pattern_mismatches(part, 300, 270, first), 0) << first;
}

TEST_F(Win32Backend, CaptureOutsideTheDesktopReadsOpaqueBlack) {
  const Rect desktop = backend_->display().virtual_desktop();
  ImageBGRA image;
  ASSERT_TRUE(backend_->display().capture(Rect{desktop.x - 10, desktop.y - 5, 30, 20}, image));
  ASSERT_EQ(image.width, 30);
  ASSERT_EQ(image.height, 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) {
      const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(y) * image.stride + x * 4];
      EXPECT_EQ(p[3], 255);
      if (x < 10 || y < 5) {
        EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
      }
    }
  }
  ASSERT_TRUE(backend_->display().capture(Rect{desktop.x + desktop.width + 5, desktop.y, 8, 8}, image));
  EXPECT_EQ(image.pixels[0] | image.pixels[1] | image.pixels[2], 0);
  EXPECT_FALSE(backend_->display().capture(Rect{0, 0, 0, 10}, image));
}

// ---- mouse ----

Point client_point(const Message& m) {
  return Point{static_cast<short>(LOWORD(m.l)), static_cast<short>(HIWORD(m.l))};
}

// The client points of the mouse moves the window has received, for a failure message.
std::string received_moves(const std::vector<Message>& ms) {
  std::ostringstream out;
  for (const auto& m : ms) {
    if (m.id == WM_MOUSEMOVE) out << " (" << client_point(m).x << "," << client_point(m).y << ")";
  }
  return out.str().empty() ? " none" : out.str();
}

// Whether the window has received a mouse move to a client point other than `at`.
bool moved_elsewhere(const std::vector<Message>& ms, Point at) {
  for (const auto& m : ms) {
    if (m.id == WM_MOUSEMOVE && client_point(m) != at) return true;
  }
  return false;
}

TEST_F(Win32Backend, MouseMovesAndClicksArriveInTheWindow) {
  const Point origin = client_origin();
  // Under Wine every warp of the pointer comes back a little later from the X server as a
  // crossing event, which Wine turns into one more move to the same place. When the window's
  // thread is slow to read it (a busy machine), that late move can land after the next warp:
  // the cursor then briefly returns to the previous point, or the window's pending move message
  // is merged into the late one. So each move is confirmed by both the window's message at
  // exactly this client point and the cursor position; when they do not agree in time, the
  // move is sent again from a neighbouring pixel, at most twice.
  auto move_to = [&](Point at) {
    const Point target{origin.x + at.x, origin.y + at.y};
    auto arrived = [&](const std::vector<Message>& ms) {
      for (const auto& m : ms) {
        if (m.id == WM_MOUSEMOVE && client_point(m) == at) return backend_->mouse().position() == target;
      }
      return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (attempt > 0) {
        backend_->mouse().move_to(Point{target.x - 1, target.y - 1});
        window_->wait_for([](const std::vector<Message>&) { return false; }, 200);
      }
      window_->clear();
      backend_->mouse().move_to(target);
      if (window_->wait_for(arrived, 3000)) return true;
    }
    return false;
  };
  for (const Point at : {Point{200, 150}, Point{0, 0}, Point{1279, 719}, Point{641, 333}}) {
    EXPECT_TRUE(move_to(at)) << at.x << "," << at.y << ": received" << received_moves(window_->messages())
                             << ", cursor at " << backend_->mouse().position().x << ","
                             << backend_->mouse().position().y;
  }

  struct ButtonCase {
    Button button;
    UINT down, up;
  };
  const Point at{641, 333};
  for (const auto& c : {ButtonCase{Button::left, WM_LBUTTONDOWN, WM_LBUTTONUP},
                        ButtonCase{Button::right, WM_RBUTTONDOWN, WM_RBUTTONUP},
                        ButtonCase{Button::middle, WM_MBUTTONDOWN, WM_MBUTTONUP}}) {
    // The click lands where the cursor is. Only when a late move of Wine's (above) has taken
    // the cursor elsewhere since it was put here does the click count for nothing: the cursor
    // is put back and the click repeated, once.
    std::vector<Message> clicks;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::size_t from = window_->messages().size();
      backend_->mouse().press(c.button);
      backend_->mouse().release(c.button);
      EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
        clicks.clear();
        for (std::size_t i = from; i < ms.size(); ++i) {
          if (ms[i].id == c.down || ms[i].id == c.up) clicks.push_back(ms[i]);
        }
        return clicks.size() >= 2;
      }));
      if (attempt == 0 && moved_elsewhere(window_->messages(), at)) {
        ASSERT_TRUE(move_to(at));
        continue;
      }
      break;
    }
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].id, c.down);
    EXPECT_EQ(clicks[1].id, c.up);
    for (const auto& m : clicks) EXPECT_EQ(client_point(m), at) << "button message " << m.id;
  }
}

TEST_F(Win32Backend, WheelNotchesArriveWithTheirDirection) {
  for (const int notches : {2, -1}) {
    window_->clear();
    backend_->mouse().wheel(notches);
    int total = 0;
    EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
      total = 0;
      for (const auto& m : ms) {
        if (m.id == WM_MOUSEWHEEL) total += GET_WHEEL_DELTA_WPARAM(m.w);
      }
      return total == notches * WHEEL_DELTA;
    })) << "wheel " << notches << " gave " << total;
  }
}

// ---- keyboard ----

struct KeyEvent {
  bool down;
  UINT vk;
  bool extended;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

std::ostream& operator<<(std::ostream& os, const KeyEvent& e) {
  return os << (e.down ? "down " : "up ") << e.vk << (e.extended ? " ext" : "");
}

std::vector<KeyEvent> key_events(const std::vector<Message>& ms) {
  std::vector<KeyEvent> out;
  for (const auto& m : ms) {
    const bool down = m.id == WM_KEYDOWN || m.id == WM_SYSKEYDOWN;
    const bool up = m.id == WM_KEYUP || m.id == WM_SYSKEYUP;
    if (down || up) out.push_back(KeyEvent{down, static_cast<UINT>(m.w), ((m.l >> 24) & 1) != 0});
  }
  return out;
}

std::wstring chars(const std::vector<Message>& ms) {
  std::wstring out;
  for (const auto& m : ms) {
    if (m.id == WM_CHAR) out.push_back(static_cast<wchar_t>(m.w));
  }
  return out;
}

TEST_F(Win32Backend, KeysAndCombinationsArriveInOrder) {
  struct Case {
    const char* keys;
    std::vector<KeyEvent> events;
  };
  const std::vector<Case> cases = {
      {"a", {{true, 'A', false}, {false, 'A', false}}},
      {"f11", {{true, VK_F11, false}, {false, VK_F11, false}}},
      {"esc", {{true, VK_ESCAPE, false}, {false, VK_ESCAPE, false}}},
      {"space", {{true, VK_SPACE, false}, {false, VK_SPACE, false}}},
      {"enter", {{true, VK_RETURN, false}, {false, VK_RETURN, false}}},
      {"up", {{true, VK_UP, true}, {false, VK_UP, true}}},
      {"shift + f1",
       {{true, VK_SHIFT, false}, {true, VK_F1, false}, {false, VK_F1, false}, {false, VK_SHIFT, false}}},
      {"ctrl + shift + 3",
       {{true, VK_CONTROL, false},
        {true, VK_SHIFT, false},
        {true, '3', false},
        {false, '3', false},
        {false, VK_SHIFT, false},
        {false, VK_CONTROL, false}}},
  };
  for (const auto& c : cases) {
    window_->clear();
    ASSERT_TRUE(backend_->keyboard().send(c.keys)) << c.keys;
    std::vector<KeyEvent> got;
    EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
      got = key_events(ms);
      return got.size() >= c.events.size();
    })) << c.keys;
    EXPECT_EQ(got, c.events) << c.keys;
  }
}

TEST_F(Win32Backend, PressHoldsUntilRelease) {
  ASSERT_TRUE(backend_->keyboard().press("shift + a"));
  EXPECT_TRUE(window_->wait_for([](const std::vector<Message>& ms) { return key_events(ms).size() >= 2; }));
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0) << "shift is not held";
  ASSERT_TRUE(backend_->keyboard().release("shift + a"));
  std::vector<KeyEvent> got;
  EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
    got = key_events(ms);
    return got.size() >= 4;
  }));
  EXPECT_EQ(got, (std::vector<KeyEvent>{{true, VK_SHIFT, false}, {true, 'A', false}, {false, 'A', false},
                                        {false, VK_SHIFT, false}}));
  EXPECT_EQ(chars(window_->messages()), L"A");
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0) << "shift is still held";
}

TEST_F(Win32Backend, UnknownKeysSendNothing) {
  EXPECT_FALSE(backend_->keyboard().send("nosuchkey"));
  EXPECT_FALSE(backend_->keyboard().press("shift + nosuchkey"));
  EXPECT_FALSE(backend_->keyboard().send(""));
  // The next key is the first thing the window sees.
  ASSERT_TRUE(backend_->keyboard().send("b"));
  std::vector<KeyEvent> got;
  EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
    got = key_events(ms);
    return got.size() >= 2;
  }));
  EXPECT_EQ(got, (std::vector<KeyEvent>{{true, 'B', false}, {false, 'B', false}}));
}

TEST_F(Win32Backend, WrittenTextArrivesAsCharacters) {
  const std::wstring want = L"Hi 7!\u00e9\u00df";
  ASSERT_TRUE(backend_->keyboard().write(narrow(want)));
  std::wstring got;
  EXPECT_TRUE(window_->wait_for([&](const std::vector<Message>& ms) {
    got = chars(ms);
    return got.size() >= want.size();
  }));
  EXPECT_EQ(narrow(got), narrow(want));
}

// ---- hotkeys ----

TEST_F(Win32Backend, RegisteredHotkeyFiresOnItsOwnThreadUntilRemoved) {
  HANDLE fired_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<int> fired{0};
  std::atomic<DWORD> on_thread{0};
  auto id = backend_->keyboard().add_hotkey("ctrl + f9", [&] {
    on_thread = GetCurrentThreadId();
    ++fired;
    SetEvent(fired_event);
  });
  ASSERT_TRUE(id.has_value());
  EXPECT_FALSE(backend_->keyboard().add_hotkey("ctrl + f9", [] {}).has_value()) << "registered twice";
  EXPECT_FALSE(backend_->keyboard().add_hotkey("f9 + ctrl", [] {}).has_value());
  EXPECT_FALSE(backend_->keyboard().add_hotkey("nosuchkey", [] {}).has_value());

  ASSERT_TRUE(backend_->keyboard().send("ctrl + f9"));
  EXPECT_EQ(WaitForSingleObject(fired_event, 5000), WAIT_OBJECT_0) << "the hotkey did not fire";
  EXPECT_EQ(fired.load(), 1);
  EXPECT_NE(on_thread.load(), GetCurrentThreadId());
  EXPECT_NE(on_thread.load(), window_->thread_id());
  {
    // Whichever window has the focus: here one of another thread, which never sees the key.
    TestWindow other(L"Grindle focus probe", 1380, 820, 160, 100, false);
    ASSERT_TRUE(test::bring_to_front(other.hwnd()));
    ASSERT_TRUE(backend_->keyboard().send("ctrl + f9"));
    EXPECT_EQ(WaitForSingleObject(fired_event, 5000), WAIT_OBJECT_0) << "the hotkey did not fire";
    EXPECT_EQ(fired.load(), 2);
    ASSERT_TRUE(backend_->keyboard().send("f8"));  // a plain key reaches the focused window
    EXPECT_TRUE(other.wait_for([](const std::vector<Message>& ms) {
      for (const auto& e : key_events(ms)) {
        if (e.vk == VK_F8 && !e.down) return true;
      }
      return false;
    }));
    // The hotkey takes the key press; only its release reaches the window (as on Windows).
    for (const auto& e : key_events(other.messages())) EXPECT_FALSE(e.down && e.vk == VK_F9) << e;
  }
  ASSERT_TRUE(test::bring_to_front(window_->hwnd()));

  backend_->keyboard().remove_hotkey(*id);
  window_->clear();
  ASSERT_TRUE(backend_->keyboard().send("ctrl + f9"));
  // Once the hotkey is gone, the press of F9 reaches the window like any key.
  EXPECT_TRUE(window_->wait_for([](const std::vector<Message>& ms) {
    for (const auto& e : key_events(ms)) {
      if (e.vk == VK_F9 && e.down) return true;
    }
    return false;
  }));
  EXPECT_EQ(fired.load(), 2);
  CloseHandle(fired_event);
}

// ---- processes ----

std::wstring probe_path() {
  std::wstring path = module_path();
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"grindle_win32_probe.exe";
}

std::vector<std::string> read_lines(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(Win32Backend, ProcessListHasThisProgram) {
  const std::string self = narrow(file_name_of(module_path()));
  bool found = false;
  for (const auto& p : backend_->processes().list()) {
    if (p.pid == GetCurrentProcessId()) {
      found = true;
      EXPECT_EQ(p.image_name, self);
    }
  }
  EXPECT_TRUE(found);
  std::string upper = self;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(backend_->processes().exists(upper));
  EXPECT_FALSE(backend_->processes().exists("grindle-no-such-program.exe"));
  EXPECT_FALSE(backend_->processes().exists(""));
  EXPECT_EQ(backend_->processes().terminate("grindle-no-such-program.exe"), 0);
  // Never this program itself.
  EXPECT_EQ(backend_->processes().terminate(self), 0);
}

// Starts the probe program; it reports through `result` (its folder and arguments) and an event.
struct Probe {
  std::wstring result;
  std::vector<std::string> args;
  HANDLE started = nullptr;

  Probe(const std::wstring& folder, int n, const std::vector<std::string>& extra) {
    const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(n);
    result = folder + L"\\grindle_probe_" + tag + L".txt";
    DeleteFileW(result.c_str());
    const std::wstring event_name = L"Local\\grindle_probe_" + tag;
    started = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    args = {narrow(result), narrow(event_name), std::to_string(GetCurrentProcessId())};
    args.insert(args.end(), extra.begin(), extra.end());
  }
  ~Probe() {
    if (started) CloseHandle(started);
    DeleteFileW(result.c_str());
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
};

std::wstring temp_folder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = temp;
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return folder;
}

TEST_F(Win32Backend, StartedProgramGetsItsArgumentsAndIsEndedByImageName) {
  const std::wstring folder = temp_folder();
  // Blanks, quotes, backslashes, non-ASCII text and shell syntax all arrive as they are.
  Probe probe(folder, 1, {"-uid", "osi", "two words", "", "quote\"in", "trailing\\", "ünïcødé ✓", "a\\\\\"b",
                          "&& echo no", "%PATH%", "| more > nul"});
  ASSERT_NE(probe.started, nullptr);
  ASSERT_TRUE(backend_->processes().start(narrow(probe_path()), probe.args, narrow(folder)));
  ASSERT_EQ(WaitForSingleObject(probe.started, 30000), WAIT_OBJECT_0) << "the started program did not report";

  const auto lines = read_lines(probe.result);
  ASSERT_EQ(lines.size(), probe.args.size() + 1);
  EXPECT_TRUE(same_file_name(widen(lines[0]), folder) || same_file_name(widen(lines[0]), folder + L"\\"))
      << lines[0];
  for (std::size_t i = 0; i < probe.args.size(); ++i) EXPECT_EQ(lines[i + 1], probe.args[i]) << "argument " << i;

  EXPECT_TRUE(backend_->processes().exists("GRINDLE_WIN32_PROBE.EXE"));
  EXPECT_EQ(backend_->processes().terminate("grindle_win32_probe.exe"), 1);
  EXPECT_FALSE(backend_->processes().exists("grindle_win32_probe.exe"));
}

TEST_F(Win32Backend, TerminateEndsEveryProcessOfThatName) {
  const std::wstring folder = temp_folder();
  Probe first(folder, 2, {}), second(folder, 3, {});
  for (Probe* p : {&first, &second}) {
    ASSERT_TRUE(backend_->processes().start(narrow(probe_path()), p->args));
    ASSERT_EQ(WaitForSingleObject(p->started, 30000), WAIT_OBJECT_0);
  }
  int running = 0;
  for (const auto& p : backend_->processes().list()) running += p.image_name == "grindle_win32_probe.exe" ? 1 : 0;
  EXPECT_EQ(running, 2);
  EXPECT_EQ(backend_->processes().terminate("Grindle_Win32_Probe.exe"), 2);
  EXPECT_FALSE(backend_->processes().exists("grindle_win32_probe.exe"));
  EXPECT_EQ(backend_->processes().terminate("grindle_win32_probe.exe"), 0);
}

// One process of two with the same name is ended by its id; the other runs on.
TEST_F(Win32Backend, TerminatePidEndsOnlyThatProcess) {
  const std::wstring folder = temp_folder();
  Probe first(folder, 4, {}), second(folder, 5, {});
  for (Probe* p : {&first, &second}) {
    ASSERT_TRUE(backend_->processes().start(narrow(probe_path()), p->args));
    ASSERT_EQ(WaitForSingleObject(p->started, 30000), WAIT_OBJECT_0);
  }
  std::vector<std::uint32_t> pids;
  for (const auto& p : backend_->processes().list())
    if (p.image_name == "grindle_win32_probe.exe") pids.push_back(p.pid);
  ASSERT_EQ(pids.size(), 2u);
  EXPECT_TRUE(backend_->processes().terminate_pid(pids[0]));
  std::vector<std::uint32_t> left;
  for (const auto& p : backend_->processes().list())
    if (p.image_name == "grindle_win32_probe.exe") left.push_back(p.pid);
  EXPECT_EQ(left, std::vector<std::uint32_t>{pids[1]});
  EXPECT_FALSE(backend_->processes().terminate_pid(0));
  EXPECT_FALSE(backend_->processes().terminate_pid(GetCurrentProcessId()));
  EXPECT_EQ(backend_->processes().terminate("grindle_win32_probe.exe"), 1);
}

TEST_F(Win32Backend, StartingAMissingProgramFailsWithoutLoggingItsArguments) {
  std::mutex mutex;
  std::string logged;
  set_log_sink([&](LogLevel, const std::string& message) {
    std::lock_guard lk(mutex);
    logged += message + "\n";
  });
  const bool started =
      backend_->processes().start("C:\\grindle\\no\\such\\program.exe", {"-username", "me", "-password", "hunter2"});
  set_log_sink(print_to_stderr);
  EXPECT_FALSE(started);
  std::lock_guard lk(mutex);
  EXPECT_NE(logged.find("C:\\grindle\\no\\such\\program.exe"), std::string::npos) << logged;
  EXPECT_EQ(logged.find("hunter2"), std::string::npos) << "the password was logged";
  EXPECT_EQ(logged.find("-password"), std::string::npos) << "the arguments were logged";
}

}  // namespace
}  // namespace grindle::platform::win32
