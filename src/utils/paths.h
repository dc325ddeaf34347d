#pragma once
// The base folder: the program's relative paths (config/, assets/, log/, data/) are resolved
// against it, never against whatever the working folder happens to be. The entry point (through
// its Services) puts one in use for the program's lifetime; tests put their own scratch folder in
// use. Until then it is the working folder at the first call.
#include <filesystem>

namespace grindle::paths {

[[nodiscard]] std::filesystem::path base_folder();
// `p` itself when it is absolute, else base_folder() / p.
[[nodiscard]] std::filesystem::path resolve(const std::filesystem::path& p);

// Puts `folder` (made absolute) in use as the base folder for the object's lifetime.
class BaseFolder {
 public:
  explicit BaseFolder(const std::filesystem::path& folder);
  ~BaseFolder();
  BaseFolder(const BaseFolder&) = delete;
  BaseFolder& operator=(const BaseFolder&) = delete;
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

}  // namespace grindle::paths
