#pragma once
// UTF-8 <-> UTF-16 conversion and the Windows argument quoting used by the back end.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::platform::win32 {

// Invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// Quotes one argument so that CommandLineToArgvW (and the C runtime of the started program)
// reads it back unchanged: no quotes when it has no blank, tab, newline or quote and is not
// empty; otherwise quotes around it, quotes inside escaped with a backslash and the
// backslashes before a quote (or before the closing quote) doubled.
std::wstring quote_argument(std::wstring_view argument);
// The quoted arguments joined by single blanks.
std::wstring join_arguments(const std::vector<std::string>& arguments);

// Case-insensitive comparison of file names (ordinal, as the file system compares them).
bool same_file_name(std::wstring_view a, std::wstring_view b);
// "C:\\Games\\D2R.exe" -> "D2R.exe"
std::wstring file_name_of(std::wstring_view path);

// "FormatMessage text (code N)" for a Windows error code.
std::string error_text(std::uint32_t code);

}  // namespace grindle::platform::win32
