#include "core/ini.h"

#include <gtest/gtest.h>

namespace grindle::config::ini {
namespace {

struct ValueCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;
};

class IniValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniValues, ReadsValue) {
  const auto& c = GetParam();
  const File f = parse(c.text, "t.ini");
  const auto v = f.get(c.section, c.key);
  ASSERT_TRUE(v.has_value()) << c.name;
  EXPECT_EQ(*v, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, IniValues,
    ::testing::Values(
        ValueCase{"equals", "[s]\nkey = value\n", "s", "key", "value"},
        ValueCase{"colon", "[s]\nkey: value\n", "s", "key", "value"},
        ValueCase{"first delimiter wins", "[s]\ntitle = Diablo II: Resurrected\n", "s", "title",
                  "Diablo II: Resurrected"},
        ValueCase{"keys case-insensitive", "[s]\nMy_Key = 1\n", "s", "my_key", "1"},
        ValueCase{"lookup case-insensitive", "[s]\nmy_key = 1\n", "s", "MY_KEY", "1"},
        ValueCase{"blanks trimmed", "[s]\n   key   =   a b   \n", "s", "key", "a b"},
        ValueCase{"no end-of-line comments", "[s]\nkey = a ; b # c\n", "s", "key", "a ; b # c"},
        ValueCase{"comment lines skipped", "# top\n[s]\n; x = 1\n  # y\nkey = v\n", "s", "key", "v"},
        ValueCase{"empty value", "[s]\nkey =\n", "s", "key", ""},
        ValueCase{"multi-line", "[s]\nkey = a\n  b\n\n  c\nnext = 1\n", "s", "key", "a\nb\n\nc"},
        ValueCase{"trailing empty lines dropped", "[s]\nkey = a\n  b\n\n\n[t]\n", "s", "key", "a\nb"},
        ValueCase{"double percent", "[s]\nkey = 50%%\n", "s", "key", "50%"},
        ValueCase{"reference", "[s]\nbase = C:\\D2\nkey = %(base)s\\x\n", "s", "key", "C:\\D2\\x"},
        ValueCase{"reference case-insensitive", "[s]\nBase = b\nkey = %(BASE)s!\n", "s", "key", "b!"},
        ValueCase{"nested reference", "[s]\na = 1%%\nb = %(a)s2\nkey = %(b)s3\n", "s", "key", "1%23"},
        ValueCase{"CRLF lines", "[s]\r\nkey = v\r\n", "s", "key", "v"},
        ValueCase{"section names keep case", "[Sec]\nkey = v\n", "Sec", "key", "v"}),
    [](const auto& p) {
      std::string n = p.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(Ini, SectionNamesAreCaseSensitive) {
  const File f = parse("[Sec]\nkey = v\n", "t.ini");
  EXPECT_FALSE(f.has_section("sec"));
  EXPECT_FALSE(f.get("sec", "key").has_value());
}

TEST(Ini, MissingFileReadsEmpty) {
  const File f = read_file("no/such/file.ini");
  EXPECT_FALSE(f.exists);
  EXPECT_TRUE(f.sections.empty());
}

struct ErrorCase {
  const char* name;
  const char* text;
  Error::Kind kind;
  const char* must_contain;  // e.g. the line number and the offending text
  bool at_read;              // the error shows when the value is read, not when parsing
};

class IniErrors : public ::testing::TestWithParam<ErrorCase> {};

// A line whose key cannot be told is never quoted: it may be a secret written without its '='.
TEST(Ini, LinesWithoutAKeyAreNotQuoted) {
  for (const char* text : {"[s]\nlaunch_options -password hunter2\n", "launch_options = -password hunter2\n[s]\n"}) {
    try {
      (void)parse(text, "cfg/x.ini");
      FAIL() << "no error for " << text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.without_text()).find("hunter2"), std::string::npos) << e.without_text();
      EXPECT_NE(std::string(e.what()).find("cfg/x.ini line"), std::string::npos) << e.what();
    }
  }
}

TEST_P(IniErrors, NamesFileLineAndText) {
  const auto& c = GetParam();
  try {
    const File f = parse(c.text, "cfg/x.ini");
    if (c.at_read) (void)f.get("s", "key");
    FAIL() << c.name << ": no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), c.kind) << c.name;
    EXPECT_NE(std::string(e.what()).find("cfg/x.ini"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.must_contain), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, IniErrors,
    ::testing::Values(
        ErrorCase{"duplicate section", "[s]\na = 1\n[t]\n[s]\n", Error::Kind::duplicate, "line 4", false},
        ErrorCase{"duplicate key", "[s]\nkey = 1\nKEY = 2\n", Error::Kind::duplicate, "line 3", false},
        ErrorCase{"line before header", "key = 1\n[s]\n", Error::Kind::missing_section_header, "line 1", false},
        ErrorCase{"no delimiter", "[s]\njust words\n", Error::Kind::syntax, "line 2", false},
        ErrorCase{"single percent", "[s]\nkey = 50%\n", Error::Kind::interpolation, "50%", true},
        ErrorCase{"percent then letter", "[s]\nkey = 5%x\n", Error::Kind::interpolation, "%x", true},
        ErrorCase{"unknown reference", "[s]\nkey = %(nope)s\n", Error::Kind::interpolation, "nope", true},
        ErrorCase{"reference without s", "[s]\na = 1\nkey = %(a)\n", Error::Kind::interpolation, "%(a)", true},
        ErrorCase{"reference loop", "[s]\na = %(key)s\nkey = %(a)s\n", Error::Kind::interpolation, "key", true}),
    [](const auto& p) {
      std::string n = p.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace grindle::config::ini
