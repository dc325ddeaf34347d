#include "local_server.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "utils/logger.h"

namespace grindle::test {

std::string Received::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

LocalServer::LocalServer() {
  server_.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lk(mutex_);
    Received r;
    r.path = req.path;
    r.content_type = req.get_header_value("Content-Type");
    r.body = req.body;
    r.headers = req.headers;
    for (const auto& [key, f] : req.files) r.files.push_back({f.name, f.filename, f.content_type, f.content});
    got_.push_back(std::move(r));
    arrived_cv_.notify_all();
    if (hang_) released_cv_.wait(lk, [this] { return released_; });
    res.status = status_;
    if (!answer_.empty()) res.set_content(answer_, "text/plain");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] {
    server_.listen_after_bind();
    listen_returned_ = true;
  });
  // stop() before the accept loop runs would be lost, so wait until it runs.
  while (!server_.is_running() && !listen_returned_) std::this_thread::yield();
}

LocalServer::~LocalServer() {
  {
    std::lock_guard lk(mutex_);
    released_ = true;
  }
  released_cv_.notify_all();
  server_.stop();
  thread_.join();
}

std::string LocalServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalServer::answer_with(int status, std::string body) {
  std::lock_guard lk(mutex_);
  status_ = status;
  answer_ = std::move(body);
}

void LocalServer::hang() {
  std::lock_guard lk(mutex_);
  hang_ = true;
}

void LocalServer::wait_for_requests(std::size_t n) {
  std::unique_lock lk(mutex_);
  arrived_cv_.wait(lk, [&] { return got_.size() >= n; });
}

std::vector<Received> LocalServer::received() {
  std::lock_guard lk(mutex_);
  return got_;
}



LogTail::LogTail() {
  logger::debug("log tail start");  // makes sure the logger (and its file) exist
  start_ = read_log().size();
}

std::string LogTail::text() const {
  const std::string all = read_log();
  return all.size() > start_ ? all.substr(start_) : std::string();
}

}  // namespace grindle::test
