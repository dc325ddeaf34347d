// Pictures of the out-of-game screens: hero selection, loading, game creation, server error.
#include "sim/forge/keys_common.h"

namespace grindle::forge {

using namespace kit;

void add_keys_menus(KeyTable& t) {
  const Folder T = Folder::templates;
  t.add("MAIN_MENU_TOP_LEFT", T, [](Painter& p) {
    cv::Mat img = p.emblem({100, 40}, 12, cv::Scalar(16, 18, 24));
    p.text(img, "EXIT", {30, 0, 70, 40}, 20, kGold, Font::serif_bold);
    return img;
  });
  t.derive("MAIN_MENU_TOP_LEFT_DARK", T, "MAIN_MENU_TOP_LEFT", [](const cv::Mat& b) { return darken(b, 0.35); });
  t.add("PLAY_BTN", T, [](Painter& p) {
    return p.button({160, 40}, "PLAY", cv::Scalar(30, 40, 120), kGold, Font::serif_bold, 24);
  });
  t.derive("PLAY_BTN_GRAY", T, "PLAY_BTN", [](const cv::Mat& b) { return greyed(b); });
  t.add("LOADING", T, [](Painter& p) {
    return p.text_line({180, 40}, "Loading", kGold, cv::Scalar(8, 8, 8), Font::serif_bold, 28);
  });
  t.add("CREATING_GAME", T, [](Painter& p) {
    return p.text_line({220, 40}, "Creating game", kGold, cv::Scalar(8, 8, 8), Font::serif_bold, 24);
  });
  t.add("SERVER_ISSUES", T, [](Painter& p) {
    cv::Mat img = p.texture({400, 150}, cv::Scalar(20, 22, 26), 5, 6);
    cv::rectangle(img, {0, 0}, {399, 149}, cv::Scalar(60, 120, 160), 3);
    p.text(img, "Unable to connect to the server", {0, 20, 400, 30}, 18, kWhite, Font::sans);
    p.text(img, "Please try again later.", {0, 52, 400, 26}, 16, kGrey, Font::sans);
    p.button({80, 30}, "OK", cv::Scalar(30, 40, 120), kGold).copyTo(img(cv::Rect(160, 100, 80, 30)));
    return img;
  });
  t.add("CHARACTER_STATE_ONLINE", T, [](Painter& p) { return tab_pair(p, {240, 30}, "ONLINE", "OFFLINE", 0); });
  t.add("CHARACTER_STATE_OFFLINE", T, [](Painter& p) { return tab_pair(p, {240, 30}, "ONLINE", "OFFLINE", 1); });
  t.add("CHARACTER_ACTIVE", T, [](Painter& p) {
    // The highlight around the selected hero's entry; the entry itself shows through.
    cv::Mat img(60, 280, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // The ring is 5 pixels wide, so that the name plate (character_name_sub_roi, 5 pixels in from
    // the top and 8 from the left) looks the same whether its entry is highlighted or not.
    cv::Mat frame = p.texture({280, 60}, cv::Scalar(70, 170, 215), 30, 7);
    cv::rectangle(frame, {3, 3}, {276, 56}, cv::Scalar(20, 50, 70), 2);  // a dark band inside the gold
    cv::Mat ring = cv::Mat::zeros(60, 280, CV_8UC1);
    cv::rectangle(ring, {0, 0}, {279, 59}, cv::Scalar(255), 8);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 280; ++x)
        if (ring.at<uchar>(y, x)) {
          const auto c = frame.at<cv::Vec3b>(y, x);
          img.at<cv::Vec4b>(y, x) = {c[0], c[1], c[2], 255};
        }
    return img;
  });
}

}  // namespace grindle::forge
