// Tesseract reads on the calling thread: a read starts no threads of its own (its OpenMP layers
// would start three more per process and compete with the callers' threads).
#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/core.hpp>

#include "ocr/ocr.h"
#include "ocr_text_images.h"

namespace grindle::ocr {
namespace {

int thread_count() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

TEST(OcrThreads, AReadStartsNoThreads) {
  testing::link_ocr_assets();
  cv::setNumThreads(0);  // OpenCV's own pool would blur the count: it runs serially here
  const int before = thread_count();
  const auto results = image_to_text(
      testing::tooltip_block({"HARLEQUIN CREST", "SHAKO", "DEFENSE: 141", "REQUIRED LEVEL: 62"}, {}), {.psm = 6});
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NE(results.front().text.find("SHAKO"), std::string::npos) << results.front().text;
  EXPECT_EQ(thread_count(), before);
}

}  // namespace
}  // namespace grindle::ocr
