#pragma once
// Replaces a file's whole content so that a reader, or the next start after a crash, finds either
// the old content or the new one, never a half-written file: the text goes to "<path>.tmp" in the
// same folder, which is then renamed over `path`.
#include <filesystem>
#include <functional>
#include <string>

namespace grindle::atomic_file {

// Creates the parent folders, writes `text` (bytes as they are) and renames. `after_write` runs
// between the write and the rename (tests use it to stop the process at that point). False, with
// `error` set, when a folder, the temporary file or the rename fails; the old file is then kept.
bool write(const std::filesystem::path& path, const std::string& text, std::string* error = nullptr,
           const std::function<void()>& after_write = {});

}  // namespace grindle::atomic_file
