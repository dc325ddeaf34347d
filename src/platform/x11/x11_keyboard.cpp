// Keys through XTest; global hotkeys with XGrabKey on a connection of their own, served by an
// event thread that runs the callbacks.
#include "platform/x11/x11_internal.h"
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "platform/keys.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_internal.h"

namespace grindle::platform::x11 {

bool fake_key(Connection& c, unsigned long keysym, bool down);

namespace {

unsigned int modifier_mask(const std::string& k) {
  if (k == "shift" || k == "left shift" || k == "right shift") return ShiftMask;
  if (k == "ctrl" || k == "left ctrl" || k == "right ctrl") return ControlMask;
  if (k == "alt" || k == "left alt" || k == "right alt") return Mod1Mask;
  if (k == "windows" || k == "left windows" || k == "right windows") return Mod4Mask;
  if (k == "alt gr") return Mod5Mask;
  return 0;
}

constexpr unsigned int kRelevantMods = ShiftMask | ControlMask | Mod1Mask | Mod4Mask | Mod5Mask;
// CapsLock and NumLock (Mod2 on common keymaps) must not stop a hotkey from firing.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class X11Keyboard : public platform::Keyboard {
 public:
  explicit X11Keyboard(std::shared_ptr<Connection> c) : c_(std::move(c)) {}
  ~X11Keyboard() override {
    clear_spares();
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

  bool press(const std::string& combo) override {
    auto r = keys::parse(combo);
    if (!r.ok() || r.keys.empty()) return false;
    std::lock_guard lk(c_->mutex);
    for (std::size_t i = 0; i < r.keys.size(); ++i) {
      if (fake_key(*c_, keysym_for(r.keys[i]), true)) continue;
      // No key for it in this keymap: let go of what is already down, so nothing stays held.
      for (std::size_t j = i; j-- > 0;) fake_key(*c_, keysym_for(r.keys[j]), false);
      XFlush(c_->dpy);
      return false;
    }
    XFlush(c_->dpy);
    return true;
  }
  bool release(const std::string& combo) override {
    auto r = keys::parse(combo);
    if (!r.ok() || r.keys.empty()) return false;
    std::lock_guard lk(c_->mutex);
    bool ok = true;
    for (auto it = r.keys.rbegin(); it != r.keys.rend(); ++it) ok = fake_key(*c_, keysym_for(*it), false) && ok;
    XFlush(c_->dpy);
    return ok;
  }
  bool send(const std::string& combo) override {
    const bool pressed = press(combo);
    const bool released = release(combo);
    return pressed && released;
  }
  bool write(const std::string& text) override {
    std::lock_guard lk(c_->mutex);
    bool ok = true;
    for (std::size_t i = 0; i < text.size();) {
      const char ch = text[i];
      if (auto s = keys::stroke_for(ch)) {
        if (s->shift) fake_key(*c_, XK_Shift_L, true);
        ok = fake_key(*c_, keysym_for(s->key), true) && ok;
        fake_key(*c_, keysym_for(s->key), false);
        if (s->shift) fake_key(*c_, XK_Shift_L, false);
        ++i;
        continue;
      }
      const std::optional<unsigned long> cp = decode_utf8(text, i);
      ok = (cp && type_unicode(*cp)) && ok;
    }
    XFlush(c_->dpy);
    return ok;
  }

  std::optional<HotkeyId> add_hotkey(const std::string& combo, std::function<void()> callback) override {
    auto r = keys::parse(combo);
    if (!r.ok() || r.keys.empty() || !callback) return std::nullopt;
    if (!ensure_thread()) return std::nullopt;
    // The one key that is not a modifier is the key (the last one when all are modifiers);
    // every other key is a modifier.
    std::string key = r.keys.back();
    for (const auto& k : r.keys)
      if (!modifier_mask(k)) key = k;
    unsigned int mods = 0;
    for (const auto& k : r.keys) {
      if (k == key) continue;
      const unsigned int m = modifier_mask(k);
      if (!m) {
        log(LogLevel::error, "hotkey '" + combo + "': only modifiers may accompany the key");
        return std::nullopt;
      }
      mods |= m;
    }
    std::lock_guard lk(hk_->mutex);
    const KeyCode code = XKeysymToKeycode(hk_->dpy, keysym_for(key));
    if (!code) return std::nullopt;
    for (const auto& [other, g] : grabs_)
      if (g.code == code && g.mods == mods) return std::nullopt;  // already registered here
    reset_error(hk_->dpy);
    for (unsigned int v : kLockVariants) XGrabKey(hk_->dpy, code, mods | v, hk_->root, False, GrabModeAsync, GrabModeAsync);
    XSync(hk_->dpy, False);
    if (last_error(hk_->dpy)) {  // BadAccess: another program holds it
      for (unsigned int v : kLockVariants) XUngrabKey(hk_->dpy, code, mods | v, hk_->root);
      XSync(hk_->dpy, False);
      reset_error(hk_->dpy);
      log(LogLevel::error, "hotkey '" + combo + "' is grabbed by another program");
      return std::nullopt;
    }
    const HotkeyId id = next_id_++;
    grabs_[id] = Grab{code, mods, std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
  }

  void remove_hotkey(HotkeyId id) override {
    if (!hk_) return;
    std::lock_guard lk(hk_->mutex);
    auto it = grabs_.find(id);
    if (it == grabs_.end()) return;
    const Grab g = it->second;
    grabs_.erase(it);
    bool shared = false;
    for (const auto& [other, og] : grabs_) shared = shared || (og.code == g.code && og.mods == g.mods);
    if (!shared)
      for (unsigned int v : kLockVariants) XUngrabKey(hk_->dpy, g.code, g.mods | v, hk_->root);
    XSync(hk_->dpy, False);
  }

 private:
  // One UTF-8 character at `i` (advanced past it); no value for a malformed sequence.
  static std::optional<unsigned long> decode_utf8(const std::string& t, std::size_t& i) {
    const auto b = static_cast<unsigned char>(t[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > t.size()) {
      ++i;
      return std::nullopt;
    }
    unsigned long cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(t[i + k]);
      if ((c >> 6) != 2) {
        i += k;
        return std::nullopt;
      }
      cp = (cp << 6) | (c & 0x3f);
    }
    i += len;
    return cp;
  }

  // A character without a key of its own: its keysym is put on a spare keycode (the way
  // on-screen keyboards do it). Spare keycodes are reused round-robin and only cleared when the
  // back end ends, so a client that reads the event late still finds the keysym. Lock held.
  bool type_unicode(unsigned long cp) {
    if (cp < 0x20 || cp == 0x7f) return false;
    const KeySym ks = cp < 0x100 ? cp : 0x01000000UL + cp;
    if (XKeysymToKeycode(c_->dpy, ks)) {
      const bool down = fake_key(*c_, ks, true);
      fake_key(*c_, ks, false);
      return down;
    }
    if (!spares_found_) find_spare_codes();
    if (spare_codes_.empty()) return false;
    const int code = spare_codes_[next_spare_++ % spare_codes_.size()];
    KeySym sym = ks;
    XChangeKeyboardMapping(c_->dpy, code, 1, &sym, 1);
    XSync(c_->dpy, False);
    used_spares_.insert(code);
    XTestFakeKeyEvent(c_->dpy, static_cast<unsigned>(code), True, CurrentTime);
    XTestFakeKeyEvent(c_->dpy, static_cast<unsigned>(code), False, CurrentTime);
    XSync(c_->dpy, False);
    return true;
  }

  void find_spare_codes() {
    spares_found_ = true;
    int min_code = 0, max_code = 0, per = 0;
    XDisplayKeycodes(c_->dpy, &min_code, &max_code);
    KeySym* map = XGetKeyboardMapping(c_->dpy, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per);
    if (!map) return;
    for (int code = max_code; code >= min_code && spare_codes_.size() < 8; --code) {
      bool empty = true;
      for (int j = 0; j < per; ++j) empty = empty && map[(code - min_code) * per + j] == NoSymbol;
      if (empty) spare_codes_.push_back(code);
    }
    XFree(map);
  }

  void clear_spares() {
    std::lock_guard lk(c_->mutex);
    for (int code : used_spares_) {
      KeySym sym = NoSymbol;
      XChangeKeyboardMapping(c_->dpy, code, 1, &sym, 1);
    }
    if (!used_spares_.empty()) XSync(c_->dpy, False);
  }

  struct Grab {
    KeyCode code;
    unsigned int mods;
    std::shared_ptr<std::function<void()>> callback;
  };

  bool ensure_thread() {
    std::lock_guard lk(start_mutex_);
    if (hk_) return true;
    try {
      hk_ = std::make_unique<Connection>(c_->name);
    } catch (const std::exception& e) {
      log(LogLevel::error, e.what());
      return false;
    }
    {
      std::lock_guard hl(hk_->mutex);
      Bool supported = False;
      XkbSetDetectableAutoRepeat(hk_->dpy, True, &supported);
    }
    thread_ = std::thread([this] { loop(); });
    return true;
  }

  void loop() {
    const int fd = ConnectionNumber(hk_->dpy);
    while (!stop_) {
      std::vector<std::shared_ptr<std::function<void()>>> due;
      {
        std::lock_guard lk(hk_->mutex);
        while (XPending(hk_->dpy)) {
          XEvent ev;
          XNextEvent(hk_->dpy, &ev);
          // A held key repeats its press (detectable auto-repeat sends no releases between):
          // a hotkey fires once per press of the key.
          if (ev.type == KeyRelease) {
            held_.erase(ev.xkey.keycode);
            continue;
          }
          if (ev.type != KeyPress || !held_.insert(ev.xkey.keycode).second) continue;
          const unsigned int mods = ev.xkey.state & kRelevantMods;
          for (const auto& [id, g] : grabs_)
            if (g.code == ev.xkey.keycode && g.mods == mods) due.push_back(g.callback);
        }
      }
      for (const auto& cb : due) {
        try {
          (*cb)();
        } catch (const std::exception& e) {
          log(LogLevel::error, std::string("hotkey action failed: ") + e.what());
        } catch (...) {
          log(LogLevel::error, "hotkey action ended with an unknown error");
        }
      }
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 50);  // the X connection's events, or a look at the stop flag
    }
  }

  std::shared_ptr<Connection> c_;
  std::mutex start_mutex_;
  std::unique_ptr<Connection> hk_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::map<HotkeyId, Grab> grabs_;
  std::set<unsigned int> held_;  // grabbed keycodes now down (hotkey thread only)
  bool spares_found_ = false;
  std::vector<int> spare_codes_;
  std::size_t next_spare_ = 0;
  std::set<int> used_spares_;
  HotkeyId next_id_ = 1;
};

}  // namespace

std::unique_ptr<platform::Keyboard> make_keyboard(std::shared_ptr<Connection> c) {
  return std::make_unique<X11Keyboard>(std::move(c));
}

}  // namespace grindle::platform::x11
