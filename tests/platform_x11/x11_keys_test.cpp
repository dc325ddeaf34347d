// The key notation against X keysyms: every canonical key name can be sent by the x11 back end,
// and the names of the key notation's examples map to the keysyms a person expects.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/x11/x11_backend.h"

namespace keys = grindle::platform::keys;
namespace x11 = grindle::platform::x11;

namespace {

TEST(X11Keys, EveryKeyNameHasAKeysymThatMapsBackToTheSameKeysym) {
  for (const std::string& name : keys::names()) {
    const unsigned long ks = x11::keysym_for(name);
    EXPECT_NE(ks, 0ul) << "no keysym for '" << name << "'";
    const auto back = x11::key_for_keysym(ks);
    ASSERT_TRUE(back.has_value()) << name;
    EXPECT_EQ(x11::keysym_for(*back), ks) << name << " -> " << *back;
  }
  EXPECT_EQ(x11::keysym_for("no such key"), 0ul);
  EXPECT_FALSE(x11::key_for_keysym(XK_VoidSymbol).has_value());
}

struct KeysymCase {
  const char* key;
  unsigned long keysym;
};

class X11KeysymTable : public ::testing::TestWithParam<KeysymCase> {};

TEST_P(X11KeysymTable, NamesMapToTheirKeysyms) {
  const KeysymCase& c = GetParam();
  EXPECT_EQ(x11::keysym_for(c.key), c.keysym) << c.key;
}

INSTANTIATE_TEST_SUITE_P(Table, X11KeysymTable,
                         ::testing::Values(KeysymCase{"f1", XK_F1}, KeysymCase{"f11", XK_F11},
                                           KeysymCase{"f24", XK_F24}, KeysymCase{"esc", XK_Escape},
                                           KeysymCase{"space", XK_space}, KeysymCase{"enter", XK_Return},
                                           KeysymCase{"shift", XK_Shift_L}, KeysymCase{"right ctrl", XK_Control_R},
                                           KeysymCase{"a", XK_a}, KeysymCase{"z", XK_z}, KeysymCase{"0", XK_0},
                                           KeysymCase{"9", XK_9}, KeysymCase{"num 5", XK_KP_5},
                                           KeysymCase{"page up", XK_Prior}, KeysymCase{"/", XK_slash},
                                           KeysymCase{"plus", XK_plus}));

TEST(X11Keys, ShiftedLettersReadAsTheirKey) {
  EXPECT_EQ(x11::key_for_keysym(XK_A), std::optional<std::string>("a"));
  EXPECT_EQ(x11::key_for_keysym(XK_Escape), std::optional<std::string>("esc"));
}

}  // namespace
