#include "messages/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "messages/address.h"
#include "utils/cancel.h"
#include "utils/text.h"

namespace grindle::messages::http {
namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  const size_t n = size * count;
  if (out->size() < 4096) out->append(data, std::min(n, 4096 - out->size()));
  return n;
}

// Aborts the transfer when the calling worker thread was asked to stop.
int progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return threads::stop_requested() ? 1 : 0; }

long to_ms(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  if (text.size() > 200) text.replace(200, std::string::npos, "...");
  return text;
}

// Runs a prepared handle and turns its outcome into a Result.
Result perform(CURL* curl, const std::string& url, const std::vector<Header>& headers,
               const std::string* content_type, const Timeouts& timeouts) {
  // A line break in a header would end it and let the rest of the text be read as headers or a
  // body of its own.
  for (const auto& h : headers) {
    if ((h.name + h.value).find_first_of("\r\n") != std::string::npos) {
      return Result{false, 0, fmt::format("the header '{}' holds a line break (CR or LF); nothing was sent",
                                          one_line(h.name))};
    }
  }
  char errbuf[CURL_ERROR_SIZE] = {0};
  std::string answer;
  std::unique_ptr<curl_slist, SlistDeleter> list;
  auto append = [&list](const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (next) {
      (void)list.release();
      list.reset(next);
    }
  };
  bool has_type = false;
  for (const auto& h : headers) {
    if (text::iequals(h.name, "content-type")) has_type = true;
    append(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  }
  if (content_type && !has_type) append("Content-Type: " + *content_type);

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, to_ms(timeouts.connect_seconds));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, to_ms(timeouts.total_seconds));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "grindle");
  if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());

  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_ABORTED_BY_CALLBACK) threads::check_cancelled();

  Result r;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
  if (code != CURLE_OK) {
    r.status = 0;
    r.error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(code));
    while (!r.error.empty() && (r.error.back() == '\n' || r.error.back() == ' ')) r.error.pop_back();
  } else if (r.status < 200 || r.status >= 300) {
    r.error = answer.empty() ? fmt::format("HTTP {}", r.status) : fmt::format("HTTP {}: {}", r.status, one_line(answer));
  } else {
    r.ok = true;
  }
  r.error = scrub_address(std::move(r.error), url);
  return r;
}

}  // namespace

Result post(const std::string& url, const std::vector<Header>& headers, const std::string& body,
            const std::string& content_type, const Timeouts& timeouts) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return Result{false, 0, "could not create an HTTP request"};
  curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  return perform(curl.get(), url, headers, &content_type, timeouts);
}

Result post_multipart(const std::string& url, const std::vector<Header>& headers,
                      const std::string& payload_json, const std::vector<FilePart>& files,
                      const Timeouts& timeouts) {
  global_init();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) return Result{false, 0, "could not create an HTTP request"};
  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl.get()));
  curl_mimepart* part = curl_mime_addpart(mime.get());
  curl_mime_name(part, "payload_json");
  curl_mime_data(part, payload_json.data(), payload_json.size());
  curl_mime_type(part, "application/json");
  for (const auto& f : files) {
    part = curl_mime_addpart(mime.get());
    curl_mime_name(part, f.field.c_str());
    curl_mime_filename(part, f.filename.c_str());
    curl_mime_data(part, f.data.data(), f.data.size());
    if (!f.content_type.empty()) curl_mime_type(part, f.content_type.c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  return perform(curl.get(), url, headers, nullptr, timeouts);
}

}  // namespace grindle::messages::http
