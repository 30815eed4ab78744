// Reading back the PNG files kest and the tests write, as plain RGB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An RGB picture decoded from a PNG file; empty on failure.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};
RgbImage read_png(const std::string& path);

// The same picture as 0x00RRGGBB pixels, row after row; empty on failure.
struct XrgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};
XrgbImage read_png_xrgb(const std::string& path);
