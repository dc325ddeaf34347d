#pragma once
// Notifications sent from a queue on a worker thread of their own: a caller (the bot, the
// supervisor, a hotkey action) hands a message over and goes on at once, whatever the endpoint
// does; a webhook that never answers costs the worker its timeouts, not the caller. The queue is
// bounded: when it is full the oldest waiting message is dropped with a warning.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>
#include <opencv2/core/mat.hpp>

#include "messages/messenger.h"
#include "messages/notifier.h"
#include "utils/clock.h"
#include "utils/threads.h"

namespace grindle::messages {

class MessageQueue : public Notifier {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  explicit MessageQueue(std::unique_ptr<Messenger> messenger, std::size_t capacity = kDefaultCapacity,
                        clock::Duration drain_timeout = std::chrono::seconds(15));
  // Sends what is still queued for at most the drain timeout, then stops the worker (a request
  // under way is aborted).
  ~MessageQueue() override;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  bool enabled() const override { return messenger_->enabled(); }

  // Each queues the message and returns at once (nothing is queued when notifications are off).
  void send_message(const std::string& msg) override;
  void send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                 const std::string& ocr_text = {}, const std::string& expression = {},
                 const nlohmann::json& item_props = nlohmann::json::object()) override;
  void send_death(const std::string& location,
                  const std::optional<std::string>& image_path = std::nullopt) override;
  void send_chicken(const std::string& location,
                    const std::optional<std::string>& image_path = std::nullopt) override;
  void send_stash() override;

  // Waits up to `timeout` of clock time until nothing is queued or being sent; true when idle.
  bool wait_idle(clock::Duration timeout);
  std::size_t dropped() const;  // messages dropped because the queue was full

 private:
  void post(std::function<void(Messenger&)> job);
  void work();

  std::unique_ptr<Messenger> messenger_;
  const std::size_t capacity_;
  const clock::Duration drain_timeout_;
  mutable std::mutex mutex_;
  clock::Condition changed_;
  std::deque<std::function<void(Messenger&)>> queue_;
  bool sending_ = false;
  bool closing_ = false;
  std::size_t dropped_ = 0;
  threads::CancellableThread worker_;
};

// The program's queue over the configured messenger, created on first use.
MessageQueue& notifications();

}  // namespace grindle::messages
