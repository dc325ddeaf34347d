#include "health/pause_flags.h"

#include <atomic>

#include <fmt/format.h>

#include "utils/logger.h"

namespace grindle::health {

namespace {
std::atomic<bool> g_paused{true};
std::atomic<bool> g_panel_check_paused{false};
}  // namespace

void set_pause_state(bool paused) {
  if (g_paused.exchange(paused) != paused)
    logger::info(fmt::format("Health Manager is now {}", paused ? "paused" : "active"));
}
bool get_pause_state() { return g_paused.load(); }

void set_panel_check_paused(bool paused) {
  if (g_panel_check_paused.exchange(paused) != paused)
    logger::info(fmt::format("Health Manager is now {} inventory panel check", paused ? "pausing" : "activating"));
}
bool get_panel_check_paused() { return g_panel_check_paused.load(); }

}  // namespace grindle::health
