#pragma once
// A small HTTP POST client over libcurl for the notification back ends. Every request is bounded
// by a connect timeout and a total timeout (real seconds: a network does not run faster with the
// simulated game's clock), so a slow or dead endpoint costs the caller at most the total timeout.
// A stop request for the calling worker thread aborts the transfer; the call then throws
// threads::ThreadCancelled like every other cancellation point.
#include <string>
#include <vector>

namespace grindle::messages::http {

struct Timeouts {
  double connect_seconds = 5.0;
  double total_seconds = 10.0;
};

struct Header {
  std::string name;
  std::string value;
};

// One file of a multipart form.
struct FilePart {
  std::string field;         // form field name, e.g. "files[0]"
  std::string filename;      // name the receiver sees, e.g. "death.png"
  std::string content_type;  // e.g. "image/png"
  std::string data;          // the file's bytes
};

struct Result {
  bool ok = false;    // the request completed with a 2xx answer
  long status = 0;    // HTTP status; 0 when no answer arrived
  std::string error;  // why it failed (no address in it); empty when ok
};

// POST `body` with `content_type` (added unless `headers` already hold a Content-Type). A header
// name or value with a CR or LF in it is refused: nothing is sent.
Result post(const std::string& url, const std::vector<Header>& headers, const std::string& body,
            const std::string& content_type, const Timeouts& timeouts);

// POST a multipart/form-data body: the JSON text as the field "payload_json", then the files.
Result post_multipart(const std::string& url, const std::vector<Header>& headers,
                      const std::string& payload_json, const std::vector<FilePart>& files,
                      const Timeouts& timeouts);

}  // namespace grindle::messages::http
