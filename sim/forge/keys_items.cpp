// Pictures of the item screens: the corner mark the game draws on the slot of the item whose
// tooltip is shown.
#include "sim/forge/keys_common.h"

namespace grindle::forge {

using namespace kit;

void add_keys_items(KeyTable& t) {
  const Folder T = Folder::templates;
  // An L-shaped bracket in the slot's top-left corner; the rest is transparent, so the mark is
  // found whatever item lies under it.
  t.add("TO_TOOLTIP", T, [](Painter& p) {
    cv::Mat img(16, 16, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    const cv::Scalar face(p.uniform(70, 110), p.uniform(180, 215), p.uniform(220, 245), 255);
    cv::rectangle(img, cv::Rect(0, 0, 16, 4), face, cv::FILLED);
    cv::rectangle(img, cv::Rect(0, 0, 4, 16), face, cv::FILLED);
    cv::rectangle(img, cv::Rect(1, 1, 14, 1), cv::Scalar(160, 235, 250, 255), cv::FILLED);
    cv::rectangle(img, cv::Rect(1, 1, 1, 14), cv::Scalar(160, 235, 250, 255), cv::FILLED);
    cv::rectangle(img, cv::Rect(4, 4, 3, 3), cv::Scalar(20, 30, 40, 255), cv::FILLED);
    return img;
  });
}

}  // namespace grindle::forge
