/*
 * Decodes PNG files through libpng's simplified interface into packed RGB, from which the XRGB
 * form is built pixel by pixel.
 */
#include "support/png_file.h"

#include <png.h>

#include <cstring>

RgbImage read_png(const std::string& path) {
  RgbImage result;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    // A failed read returns the default result, with zero size and no pixels, so callers can test
    // for emptiness.
    png_image_free(&image);
    return result;
  }
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  result.rgb = std::move(rgb);
  return result;
}

XrgbImage read_png_xrgb(const std::string& path) {
  const RgbImage rgb = read_png(path);
  XrgbImage image{rgb.width, rgb.height, {}};
  image.pixels.reserve(rgb.rgb.size() / 3);
  // Three bytes make one pixel: 0x12, 0x34, 0x56 become 0x00123456. A failed read leaves no bytes,
  // so the loop does not run.
  for (size_t i = 0; i + 2 < rgb.rgb.size(); i += 3)
    image.pixels.push_back(uint32_t(rgb.rgb[i]) << 16 | uint32_t(rgb.rgb[i + 1]) << 8 | rgb.rgb[i + 2]);
  return image;
}
