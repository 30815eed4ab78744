/*
 * Builds NOP-filled cartridge images and picks single facts, a report value or a pixel, out of
 * what a run leaves behind.
 */
#include "shell_util.h"

std::vector<uint8_t> nop_image(size_t size, int saveType) {
  std::vector<uint8_t> image(size, 0x90);
  // The save type is the fifth byte from the end, so size must be at least 5.
  if (saveType >= 0) image[size - 5] = static_cast<uint8_t>(saveType);
  return image;
}

std::string info_value(const std::string& out, const std::string& name) {
  const std::string key = "[INFO] " + name;
  size_t at = out.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return out.substr(at, out.find('\n', at) - at);
}

#include <png.h>

#include <cstring>

long png_first_pixel(const std::string& path, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
  image.format = PNG_FORMAT_RGB;
  // The buffer size depends on the format, so the format has to be set first.
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
  if (width) *width = static_cast<int>(image.width);
  if (height) *height = static_cast<int>(image.height);
  return (long(pixels[0]) << 16) | (pixels[1] << 8) | pixels[2];
}
