#include "utils/cancel.h"

#include <utility>

namespace grindle::threads {
namespace {
thread_local std::stop_token t_stop_token;
}

std::stop_token current_stop_token() { return t_stop_token; }
void set_current_stop_token(std::stop_token token) { t_stop_token = std::move(token); }

bool stop_requested() { return t_stop_token.stop_requested(); }

void check_cancelled() {
  if (stop_requested()) throw ThreadCancelled{};
}

}  // namespace grindle::threads
