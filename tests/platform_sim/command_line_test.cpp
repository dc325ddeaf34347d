// Launch options as one text, split into the argument vector the game is started with (the rules
// Windows uses for a command line). Nothing in the text is ever interpreted by a shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct SplitCase {
  const char* text;
  std::vector<std::string> args;
};

class CommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLine, SplitsLikeWindows) {
  EXPECT_EQ(grindle::platform::split_command_line(GetParam().text), GetParam().args) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"   \t ", {}},
                      SplitCase{"-uid osi  -mod grindle", {"-uid", "osi", "-mod", "grindle"}},
                      SplitCase{"-username \"me@example.com\" -password \"a b;c\"",
                                {"-username", "me@example.com", "-password", "a b;c"}},
                      SplitCase{"\"\" x", {"", "x"}},
                      SplitCase{"a\"b c\"d", {"ab cd"}},
                      SplitCase{"C:\\Games\\D2R \\\\server\\share", {"C:\\Games\\D2R", "\\\\server\\share"}},
                      SplitCase{"a\\\\\"b c\"", {"a\\b c"}},          // 2n backslashes + quote: n, quote groups
                      SplitCase{"a\\\"b", {"a\"b"}},                  // 2n+1 backslashes + quote: literal quote
                      SplitCase{"\"a\"\"b\" c", {"a\"b", "c"}},       // "" inside quotes: a literal quote
                      SplitCase{"$(reboot) `id` |x", {"$(reboot)", "`id`", "|x"}},
                      SplitCase{"\"open quote to the end", {"open quote to the end"}}));

}  // namespace
