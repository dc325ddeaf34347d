#include "utils/atomic_file.h"

#include <fstream>
#include <system_error>

namespace grindle::atomic_file {

bool write(const std::filesystem::path& path, const std::string& text, std::string* error,
           const std::function<void()>& after_write) {
  namespace fs = std::filesystem;
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return fail("cannot create " + path.parent_path().string() + ": " + ec.message());
  }
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot open " + tmp.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(tmp, ec);
      return fail("cannot write " + tmp.string());
    }
  }
  if (after_write) after_write();
  fs::rename(tmp, path, ec);
  if (ec) {
    const std::string msg = "cannot rename " + tmp.string() + " to " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return fail(msg);
  }
  return true;
}

}  // namespace grindle::atomic_file
