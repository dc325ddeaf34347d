#include "services/services.h"

#include <stdexcept>

namespace grindle {
namespace {

std::filesystem::path folder_or_base(const std::filesystem::path& folder) {
  return folder.empty() ? paths::base_folder() : folder;
}

}  // namespace

Services::Services(ServicesOptions options)
    : base_(folder_or_base(options.base_folder)), screen_settings_(std::move(options.screen_settings)) {
  const template_finder::TemplateStore* enclosing = in_use<template_finder::TemplateStore>();
  if (enclosing != nullptr && enclosing->base_folder() == base_.path()) {
    templates_ = enclosing;
  } else {
    own_templates_ = std::make_unique<template_finder::TemplateStore>(base_.path());
    templates_ = own_templates_.get();
    templates_in_use_.emplace(*own_templates_);
  }
  if (options.virtual_clock) clock_.emplace();
  if (options.backend) set_backend(std::move(options.backend));
}

Services::~Services() {
  // Window detection uses the back end: it ends first.
  screen_in_use_.reset();
  screen_.reset();
  backend_in_use_.reset();
  backend_.reset();
}

std::filesystem::path Services::resolve(const std::filesystem::path& p) const {
  return p.is_absolute() ? p : base_folder() / p;
}

void Services::set_backend(std::unique_ptr<platform::Backend> backend) {
  if (backend_) throw std::logic_error("the platform back end is chosen once, at start");
  if (!backend) return;
  backend_ = std::move(backend);
  backend_in_use_.emplace(*backend_);
  screen_ = std::make_unique<screen::Screen>(*backend_, screen_settings_);
  screen_in_use_.emplace(*screen_);
}

platform::Backend& Services::backend() {
  if (!backend_) throw std::logic_error("no platform back end");
  return *backend_;
}

screen::Screen& Services::screen() {
  if (!screen_) throw std::logic_error("no screen without a platform back end");
  return *screen_;
}

std::shared_ptr<const config::Snapshot> Services::config() const { return config::current(); }

}  // namespace grindle
