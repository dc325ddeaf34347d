// Key names to virtual keys, hotkey combinations, and the quoting of arguments for the
// programs the back end starts, checked against Windows' own command-line parser.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/win32/hotkeys.h"
#include "platform/win32/text.h"
#include "platform/win32/vk_names.h"

namespace grindle::platform::win32 {
namespace {

struct KeyCase {
  const char* text;
  std::vector<VirtualKey> keys;
};

TEST(Win32Keys, NamesAndCombinationsGiveVirtualKeys) {
  const std::vector<KeyCase> cases = {
      {"f11", {{VK_F11, false}}},
      {"f24", {{VK_F24, false}}},
      {"esc", {{VK_ESCAPE, false}}},
      {"space", {{VK_SPACE, false}}},
      {"enter", {{VK_RETURN, false}}},
      {"a", {{'A', false}}},
      {"7", {{'7', false}}},
      {"up", {{VK_UP, true}}},
      {"page down", {{VK_NEXT, true}}},
      {"Page  Down", {{VK_NEXT, true}}},
      {"right ctrl", {{VK_RCONTROL, true}}},
      {"shift + f1", {{VK_SHIFT, false}, {VK_F1, false}}},
      {"ctrl+shift+x", {{VK_CONTROL, false}, {VK_SHIFT, false}, {'X', false}}},
      {" alt + f4 ", {{VK_MENU, false}, {VK_F4, false}}},
      {"num 5", {{VK_NUMPAD5, false}}},
      {"F11", {{VK_F11, false}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_keys(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.keys) << c.text;
  }
}

TEST(Win32Keys, EveryNameOfTheNotationHasAVirtualKey) {
  for (const auto& name : keys::names()) {
    const auto parsed = keys_for_name(name);
    ASSERT_TRUE(parsed.has_value()) << name;
    EXPECT_NE(parsed->back().vk, 0) << name;
  }
  EXPECT_EQ(*keys_for_name("Escape"), *keys_for_name("esc"));
  EXPECT_EQ(*keys_for_name("plus"), (std::vector<VirtualKey>{{VK_OEM_PLUS, false}}));
  EXPECT_EQ(*keys_for_name("num enter"), (std::vector<VirtualKey>{{VK_RETURN, true}}));
  EXPECT_EQ(*keys_for_name("num 7"), (std::vector<VirtualKey>{{VK_NUMPAD7, false}}));
}

TEST(Win32Keys, UnknownOrMalformedNamesAreRefused) {
  for (const char* text : {"", "   ", "nosuchkey", "f0", "f25", "f01", "shift +", "+ a", "shift + + a", "ctrl + ünknown",
                           "shift + a + shift"}) {
    std::string error;
    EXPECT_FALSE(parse_keys(text, &error).has_value()) << '"' << text << '"';
    EXPECT_FALSE(error.empty()) << '"' << text << '"';
  }
}

TEST(Win32Keys, PunctuationComesFromTheKeyboardLayout) {
  // Whatever the layout, a character key maps to the key that types it.
  for (const char* ch : {",", ".", "-", "/"}) {
    const auto keys = keys_for_name(ch);
    ASSERT_TRUE(keys.has_value()) << ch;
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(ch[0]));
    EXPECT_EQ(keys->back().vk, static_cast<std::uint16_t>(scan & 0xff)) << ch;
    EXPECT_EQ(keys->size(), (scan & 0x100) ? 2u : 1u) << ch;
  }
}

TEST(Win32Keys, HotkeysAreModifiersThenOneKey) {
  EXPECT_EQ(hotkey_combination(*parse_keys("f12")), (HotkeyCombination{0, VK_F12}));
  EXPECT_EQ(hotkey_combination(*parse_keys("ctrl + shift + f9")),
            (HotkeyCombination{MOD_CONTROL | MOD_SHIFT, VK_F9}));
  EXPECT_EQ(hotkey_combination(*parse_keys("right alt + windows + k")), (HotkeyCombination{MOD_ALT | MOD_WIN, 'K'}));
  EXPECT_FALSE(hotkey_combination(*parse_keys("f9 + ctrl")).has_value());
  EXPECT_FALSE(hotkey_combination(*parse_keys("a + b")).has_value());
}

std::vector<std::wstring> windows_split(const std::wstring& command_line) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(command_line.c_str(), &argc);
  std::vector<std::wstring> out;
  for (int i = 1; i < argc; ++i) out.emplace_back(argv[i]);  // argv[0] is the program
  LocalFree(argv);
  return out;
}

TEST(Win32Arguments, QuotedArgumentsReadBackUnchanged) {
  const std::vector<std::string> args = {"plain",        "two words", "",          "quote\"inside",
                                         "trailing\\",   "a\\\\b",    "x\\\"y",    "ends with space ",
                                         "tab\there",    "-uid osi",  "ünïcødé ✓", "\\\\server\\share\\"};
  const std::wstring line = L"prog.exe " + join_arguments(args);
  const auto back = windows_split(line);
  ASSERT_EQ(back.size(), args.size()) << narrow(line);
  for (std::size_t i = 0; i < args.size(); ++i) EXPECT_EQ(narrow(back[i]), args[i]) << narrow(line);
  // The portable splitter reads what the back end writes the same way.
  EXPECT_EQ(split_command_line(narrow(join_arguments(args))), args);
}

TEST(Win32Arguments, SimpleArgumentsStayUnquoted) {
  EXPECT_EQ(quote_argument(L"-mod"), L"-mod");
  EXPECT_EQ(quote_argument(L"C:\\Games\\D2R.exe"), L"C:\\Games\\D2R.exe");
  EXPECT_EQ(quote_argument(L""), L"\"\"");
  EXPECT_EQ(quote_argument(L"a b\\"), L"\"a b\\\\\"");
}

TEST(Win32Text, Utf8RoundTripAndFileNames) {
  const std::string s = "Diablo II: Résurrected ✓ 𝄞";
  EXPECT_EQ(narrow(widen(s)), s);
  EXPECT_EQ(widen("𝄞").size(), 2u);  // a surrogate pair
  EXPECT_TRUE(same_file_name(L"D2R.exe", L"d2r.EXE"));
  EXPECT_FALSE(same_file_name(L"D2R.exe", L"D2R.exe "));
  EXPECT_EQ(file_name_of(L"C:\\Program Files\\Diablo II Resurrected\\D2R.exe"), L"D2R.exe");
  EXPECT_EQ(file_name_of(L"D2R.exe"), L"D2R.exe");
}

}  // namespace
}  // namespace grindle::platform::win32
