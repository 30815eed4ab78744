// Screenshots: the picture area of a frame, each line in its own colours,
// as an 8-bit RGB PNG. The PNG is made in memory and then written
// atomically, so the file appears whole or not at all.
#include "host/common/screenshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/gpu/picture.h"
#include "host/common/atomic_write.h"
#include "host/common/printable.h"
#include "host/platform/picture_frame.h"

namespace {

// Horizontal pictures: rows 48-191, columns 48-271. Vertical ones, turned a
// quarter anticlockwise: rows 9-232, columns 88-231.
constexpr int HORIZONTAL_TOP = FRAME_PICTURE_TOP;
constexpr int HORIZONTAL_LEFT = FRAME_PICTURE_LEFT;
constexpr int VERTICAL_TOP = FRAME_TURNED_TOP;
constexpr int VERTICAL_LEFT = FRAME_TURNED_LEFT;

struct PngErrorState {
  std::jmp_buf jump;
  char message[200];
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  std::longjmp(state->jump, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void append_to_buffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// Encodes rows (RGB, width * 3 bytes each) into out; false with the libpng
// message in state on failure. Kept free of objects with destructors because
// libpng leaves through longjmp.
bool encode_png(std::vector<uint8_t>* out, int width, int height, png_bytep* rows, PngErrorState* state) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(state->message, sizeof state->message, "out of memory");
    return false;
  }
  if (setjmp(state->jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, append_to_buffer, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_screenshot_png(const char* path, const uint8_t* screen, const LineColours& colours,
                          bool vertical) {
  const int width = vertical ? PICTURE_HEIGHT : PICTURE_WIDTH;
  const int height = vertical ? PICTURE_WIDTH : PICTURE_HEIGHT;
  const int top = vertical ? VERTICAL_TOP : HORIZONTAL_TOP;
  const int left = vertical ? VERTICAL_LEFT : HORIZONTAL_LEFT;

  static uint8_t pixels[PICTURE_WIDTH * PICTURE_HEIGHT * 3];
  static png_bytep rows[PICTURE_WIDTH];
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = screen + (top + y) * FRAME_WIDTH + left;
    uint8_t* out = pixels + y * width * 3;
    rows[y] = out;
    for (int x = 0; x < width; ++x, out += 3) {
      // A turned picture's columns are the console's lines.
      const uint8_t(*palette)[3] = colours.line(vertical ? x : y);
      std::memcpy(out, palette[src[x]], 3);
    }
  }

  static PngErrorState state;
  state.message[0] = '\0';
  std::vector<uint8_t> png;
  if (!encode_png(&png, width, height, rows, &state)) {
    std::fprintf(stderr, "kest: cannot write screenshot %s: %s\n", printable(path).c_str(), state.message);
    note_output_failure();
    return false;
  }
  return write_file_atomically(path, png.data(), png.size()) != 0;
}
