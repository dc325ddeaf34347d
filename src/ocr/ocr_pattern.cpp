#include "ocr/ocr_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>
#include <vector>

namespace grindle::ocr {
namespace {
pcre2_code* code_of(void* p) { return static_cast<pcre2_code*>(p); }
}  // namespace

Pattern::Pattern(const std::string& expression) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.c_str()), expression.size(), 0,
                                   &error, &offset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof(message));
    throw std::invalid_argument("bad pattern " + expression + ": " + reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; falls back to the interpreter
  code_ = code;
}

Pattern::~Pattern() { pcre2_code_free(code_of(code_)); }

std::string Pattern::replace_all(const std::string& subject, const std::string& replacement) const {
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_of(code_), nullptr);
  const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  std::vector<PCRE2_UCHAR> out(subject.size() * 2 + 64);
  PCRE2_SIZE length = out.size();
  int rc = pcre2_substitute(code_of(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                            md, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                            out.data(), &length);
  if (rc == PCRE2_ERROR_NOMEMORY) {
    out.resize(length);
    rc = pcre2_substitute(code_of(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, options,
                          md, nullptr, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
                          out.data(), &length);
  }
  pcre2_match_data_free(md);
  if (rc < 0) throw std::runtime_error("pattern substitution failed");
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace grindle::ocr
