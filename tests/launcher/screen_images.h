// Comparing the launcher's screenshots (BMP files it saves) with the
// reference PNG images in tests/launcher/reference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
};

bool load_bmp(const std::string& path, RgbImage& image);
bool load_png(const std::string& path, RgbImage& image);
bool save_png(const std::string& path, const RgbImage& image);

// Empty when the screenshot matches reference/<name>; otherwise what
// differs. With KEST_UPDATE_REFERENCES=1 in the environment the screenshot
// becomes the reference instead (look at it before committing it).
std::string compare_with_reference(const std::string& screenshotBmp, const std::string& name);
