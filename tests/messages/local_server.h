#pragma once
// A loopback HTTP server for the messenger tests: records every request it gets and answers with
// a chosen status, or holds requests unanswered until the test ends.
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "test_folder.h"
#include <vector>

namespace grindle::test {

struct ReceivedFile {
  std::string name, filename, content_type, content;
};

struct Received {
  std::string path;
  std::string content_type;
  std::string body;
  httplib::Headers headers;
  std::vector<ReceivedFile> files;
  std::string header(const std::string& name) const;
};

class LocalServer {
 public:
  LocalServer();
  ~LocalServer();
  std::string url(const std::string& path) const;
  void answer_with(int status, std::string body = {});
  void hang();  // requests are never answered (until destruction)
  std::vector<Received> received();
  void wait_for_requests(std::size_t n);  // blocks until n requests arrived

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> listen_returned_{false};
  std::mutex mutex_;
  std::condition_variable released_cv_;
  std::condition_variable arrived_cv_;
  bool released_ = false;
  bool hang_ = false;
  int status_ = 204;
  std::string answer_;
  std::vector<Received> got_;
};


// The part of log/log.txt written since construction.
class LogTail {
 public:
  LogTail();
  std::string text() const;

 private:
  std::size_t start_ = 0;
};

}  // namespace grindle::test
