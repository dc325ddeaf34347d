#include "utils/cancel.h"

namespace grindle::threads {
namespace {
thread_local std::shared_ptr<StopState> t_stop_state;
}

std::shared_ptr<StopState> current_stop_state() { return t_stop_state; }
void set_current_stop_state(std::shared_ptr<StopState> state) { t_stop_state = std::move(state); }

bool stop_requested() { return t_stop_state && t_stop_state->requested.load(std::memory_order_acquire); }

void check_cancelled() {
  if (stop_requested()) throw ThreadCancelled{};
}

}  // namespace grindle::threads
