#pragma once
// The program's services, created once by the entry point (and by each test's session): the base
// folder, the clock, the platform back end, the screen of the game window on it, the template
// store and the configuration snapshot, plus what restarting the game needs from the screen side.
//
// Services own these parts and put them in use for their own lifetime, in dependency order, and
// take them out of use again in reverse order when they are destroyed (window detection stops
// before the back end goes). Code below takes the part it needs as an argument where it builds
// one (a Screen takes its back end, a TemplateStore its folder); the modules' free functions
// (screen::grab, keyboard::send, template_finder::search, ...) act on the parts in use.
#include <filesystem>
#include <memory>
#include <optional>

#include "core/config.h"
#include "core/process.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "utils/clock.h"
#include "utils/in_use.h"
#include "utils/paths.h"

namespace grindle {

struct ServicesOptions {
  std::filesystem::path base_folder;               // empty: the base folder in use (utils/paths.h)
  std::unique_ptr<platform::Backend> backend;      // may come later (set_backend) or never
  std::optional<screen::Settings> screen_settings;  // none: from the configuration at first use
  bool virtual_clock = false;                      // hold a virtual clock session (tests)
};

class Services {
 public:
  explicit Services(ServicesOptions options = {});
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  [[nodiscard]] const std::filesystem::path& base_folder() const { return base_.path(); }
  // `p` itself when absolute, else below the base folder.
  [[nodiscard]] std::filesystem::path resolve(const std::filesystem::path& p) const;

  // The back end is chosen once, at start (the configuration names it). Throws std::logic_error
  // when there is one already: replacing it would pull it away from code that uses it.
  void set_backend(std::unique_ptr<platform::Backend> backend);
  [[nodiscard]] bool has_backend() const { return backend_ != nullptr; }
  // Throw std::logic_error while there is no back end.
  [[nodiscard]] platform::Backend& backend();
  [[nodiscard]] screen::Screen& screen();

  // A store already in use for the same base folder (an enclosing Services') is shared: it is
  // read-only once loaded, and loading it again for every test session would cost seconds.
  [[nodiscard]] const template_finder::TemplateStore& templates() const { return *templates_; }
  // The configuration's current snapshot (a reload publishes a new one).
  [[nodiscard]] std::shared_ptr<const config::Snapshot> config() const;

  // What restart_game needs from the screen side (the entry point fills it in).
  process::GameUi game_ui;

 private:
  // In construction order; destroyed in reverse.
  std::optional<clock::VirtualSession> clock_;
  paths::BaseFolder base_;
  std::unique_ptr<template_finder::TemplateStore> own_templates_;
  const template_finder::TemplateStore* templates_ = nullptr;
  std::optional<InUse<template_finder::TemplateStore>> templates_in_use_;
  std::optional<screen::Settings> screen_settings_;
  std::unique_ptr<platform::Backend> backend_;
  std::optional<platform::BackendInUse> backend_in_use_;
  std::unique_ptr<screen::Screen> screen_;
  std::optional<InUse<screen::Screen>> screen_in_use_;
};

}  // namespace grindle
