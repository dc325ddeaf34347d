#include "messages/message_queue.h"

#include <fmt/format.h>

#include "utils/logger.h"

namespace grindle::messages {

MessageQueue::MessageQueue(std::unique_ptr<Messenger> messenger, std::size_t capacity, clock::Duration drain_timeout)
    : messenger_(std::move(messenger)), capacity_(capacity == 0 ? 1 : capacity), drain_timeout_(drain_timeout) {
  if (messenger_->enabled()) worker_ = threads::CancellableThread([this] { work(); }, "notifications");
}

MessageQueue::~MessageQueue() {
  if (!worker_.started()) return;
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, drain_timeout_, [this] { return queue_.empty() && !sending_; });
    if (!queue_.empty()) {
      logger::warning(fmt::format("{} notification(s) not sent: the endpoint did not take them in time", queue_.size()));
      queue_.clear();
    }
  }
  threads::kill_thread(worker_);
  worker_.join();
}

void MessageQueue::post(std::function<void(Messenger&)> job) {
  if (!messenger_->enabled()) return;
  std::lock_guard lock(mutex_);
  if (closing_) return;
  if (queue_.size() >= capacity_) {
    queue_.pop_front();
    ++dropped_;
    logger::warning(fmt::format(
        "The notification queue is full ({} waiting, the endpoint is slow or unreachable): the oldest was dropped",
        capacity_));
  }
  queue_.push_back(std::move(job));
  changed_.notify_all();
}

void MessageQueue::work() {
  for (;;) {
    std::function<void(Messenger&)> job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;  // closing and nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
      sending_ = true;
    }
    try {
      job(*messenger_);
    } catch (const threads::ThreadCancelled&) {
      throw;
    } catch (const std::exception& e) {
      logger::error(std::string("Sending a notification failed: ") + e.what());
    }
    std::lock_guard lock(mutex_);
    sending_ = false;
    changed_.notify_all();
  }
}

bool MessageQueue::wait_idle(clock::Duration timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !sending_; });
}

std::size_t MessageQueue::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void MessageQueue::send_message(const std::string& msg) {
  post([msg](Messenger& m) { m.send_message(msg); });
}

void MessageQueue::send_item(const std::string& item, const cv::Mat& image, const std::string& location,
                             const std::string& ocr_text, const std::string& expression,
                             const nlohmann::json& item_props) {
  post([=, image = image.clone()](Messenger& m) { m.send_item(item, image, location, ocr_text, expression, item_props); });
}

void MessageQueue::send_death(const std::string& location, const std::optional<std::string>& image_path) {
  post([=](Messenger& m) { m.send_death(location, image_path); });
}

void MessageQueue::send_chicken(const std::string& location, const std::optional<std::string>& image_path) {
  post([=](Messenger& m) { m.send_chicken(location, image_path); });
}

void MessageQueue::send_stash() {
  post([](Messenger& m) { m.send_stash(); });
}

MessageQueue& notifications() {
  // Never destroyed: the process may end while a message is on its way, and its worker must not
  // outlive the objects static destruction takes away.
  static MessageQueue* queue = new MessageQueue(std::make_unique<Messenger>());
  return *queue;
}

}  // namespace grindle::messages
