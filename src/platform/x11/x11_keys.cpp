// Canonical key names <-> X keysyms.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <unordered_map>

#include "platform/keys.h"
#include "platform/x11/x11_backend.h"

namespace grindle::platform::x11 {
namespace {

const std::unordered_map<std::string, unsigned long>& table() {
  static const std::unordered_map<std::string, unsigned long> t = [] {
    std::unordered_map<std::string, unsigned long> m;
    for (char c = 'a'; c <= 'z'; ++c) m[std::string(1, c)] = XK_a + (c - 'a');
    for (char c = '0'; c <= '9'; ++c) m[std::string(1, c)] = XK_0 + (c - '0');
    for (int i = 1; i <= 24; ++i) m["f" + std::to_string(i)] = XK_F1 + (i - 1);
    for (char c = '0'; c <= '9'; ++c) m[std::string("num ") + c] = XK_KP_0 + (c - '0');
    const std::pair<const char*, unsigned long> named[] = {
        {"esc", XK_Escape},          {"space", XK_space},           {"enter", XK_Return},
        {"tab", XK_Tab},             {"backspace", XK_BackSpace},   {"delete", XK_Delete},
        {"insert", XK_Insert},       {"home", XK_Home},             {"end", XK_End},
        {"page up", XK_Prior},       {"page down", XK_Next},        {"up", XK_Up},
        {"down", XK_Down},           {"left", XK_Left},             {"right", XK_Right},
        {"shift", XK_Shift_L},       {"left shift", XK_Shift_L},    {"right shift", XK_Shift_R},
        {"ctrl", XK_Control_L},      {"left ctrl", XK_Control_L},   {"right ctrl", XK_Control_R},
        {"alt", XK_Alt_L},           {"left alt", XK_Alt_L},        {"right alt", XK_Alt_R},
        {"alt gr", XK_ISO_Level3_Shift}, {"windows", XK_Super_L},   {"left windows", XK_Super_L},
        {"right windows", XK_Super_R}, {"menu", XK_Menu},           {"caps lock", XK_Caps_Lock},
        {"num lock", XK_Num_Lock},   {"scroll lock", XK_Scroll_Lock}, {"print screen", XK_Print},
        {"pause", XK_Pause},         {"`", XK_grave},               {"-", XK_minus},
        {"=", XK_equal},             {"[", XK_bracketleft},         {"]", XK_bracketright},
        {"\\", XK_backslash},        {";", XK_semicolon},           {"'", XK_apostrophe},
        {",", XK_comma},             {".", XK_period},              {"/", XK_slash},
        {"plus", XK_plus},           {"num multiply", XK_KP_Multiply}, {"num add", XK_KP_Add},
        {"num subtract", XK_KP_Subtract}, {"num decimal", XK_KP_Decimal}, {"num divide", XK_KP_Divide},
        {"num enter", XK_KP_Enter},
    };
    for (const auto& [k, v] : named) m[k] = v;
    return m;
  }();
  return t;
}

}  // namespace

unsigned long keysym_for(const std::string& canonical_key) {
  auto it = table().find(canonical_key);
  return it == table().end() ? 0 : it->second;
}

std::optional<std::string> key_for_keysym(unsigned long keysym) {
  if (keysym >= XK_A && keysym <= XK_Z) keysym = keysym - XK_A + XK_a;  // shifted letters
  // Prefer the plain names ("shift" over "left shift").
  static const std::unordered_map<unsigned long, std::string> reverse = [] {
    std::unordered_map<unsigned long, std::string> r;
    for (const std::string& n : keys::names()) {
      const unsigned long ks = keysym_for(n);
      if (ks && !r.count(ks)) r[ks] = n;
    }
    return r;
  }();
  auto it = reverse.find(keysym);
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

}  // namespace grindle::platform::x11
