/*
 * Loads a launcher screenshot and a reference PNG into RGB buffers of one layout and compares them
 * pixel by pixel. Both loaders pack the rows without padding, so compare_with_reference can use a
 * single index for both images and turn it back into a position. It returns an empty string on
 * success and the failure text otherwise.
 */
#include "screen_images.h"

#include <SDL/SDL.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

bool load_bmp(const std::string& path, RgbImage& image) {
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  if (!s) return false;
  image.width = s->w;
  image.height = s->h;
  image.rgb.assign(size_t(s->w) * s->h * 3, 0);
  SDL_LockSurface(s);
  const int bpp = s->format->BytesPerPixel;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // Rows start pitch bytes apart, which can be more than w * bpp because of padding.
      const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * bpp;
      Uint32 value = 0;
      // Only bpp bytes are copied and the rest of value stays zero: bytes 10 20 30 (hex) become
      // 0x302010.
      std::memcpy(&value, p, size_t(bpp));  // little-endian host
      uint8_t* out = &image.rgb[(size_t(y) * s->w + x) * 3];
      SDL_GetRGB(value, s->format, &out[0], &out[1], &out[2]);
    }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

bool load_png(const std::string& path, RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Set before PNG_IMAGE_SIZE, which depends on the format; libpng converts the file's pixels to
  // it.
  png.format = PNG_FORMAT_RGB;
  image.width = int(png.width);
  image.height = int(png.height);
  image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  const bool ok = png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

bool save_png(const std::string& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

std::string compare_with_reference(const std::string& screenshotBmp, const std::string& name) {
  RgbImage actual, expected;
  if (!load_bmp(screenshotBmp, actual)) return "no screenshot at " + screenshotBmp;
  const std::string reference = std::string(LAUNCHER_REFERENCE_DIR) + "/" + name;
  const char* update = std::getenv("KEST_UPDATE_REFERENCES");
  // Update mode returns before the reference is read, so it can also create one that does not
  // exist yet.
  if (update && std::strcmp(update, "1") == 0) {
    if (!save_png(reference, actual)) return "cannot write " + reference;
    return "";
  }
  if (!load_png(reference, expected)) return "cannot read the reference " + reference;
  // The loop below indexes both buffers with one offset, so the sizes must agree first.
  if (actual.width != expected.width || actual.height != expected.height)
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " instead of " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    if (std::memcmp(&actual.rgb[i], &expected.rgb[i], 3) == 0) continue;
    const size_t pixel = i / 3;
    const std::string kept = std::string(KEST_BUILD_DIR) + "/launcher-actual-" + name;
    save_png(kept, actual);
    // At width 224, i = 1350 is pixel 450, reported as (2, 2).
    return "first difference at (" + std::to_string(pixel % size_t(actual.width)) + ", " +
           std::to_string(pixel / size_t(actual.width)) + "); the screenshot is kept as " + kept;
  }
  return "";
}
