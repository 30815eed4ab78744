// A console built by hand for display tests: the two state blocks and a
// frame buffer of our own, with RAM and ports changed through the machine's
// own write paths, as a game's writes would change them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/gpu/gpu.h"
#include "core/gpu/picture.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"
#include "support/png_file.h"

// Where the layer tests keep the two screen maps.
inline constexpr uint32_t MAP1 = 0x1000;  // screen 1 map (port value 2)
inline constexpr uint32_t MAP2 = 0x1800;  // screen 2 map (port value 3)

// The display tests' own machine (made once: it is large; each test clears
// it).
Machine& machine();

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The state SetUp leaves: cleared blocks, white scheme, a neutral shade
  // pool, every cache slot marked, the picture and the frame all border.
  static void clear_machine();

  // A byte of internal RAM through the processor's memory-write path.
  static void poke(uint16_t address, uint8_t value);
  static void poke16(uint16_t address, uint16_t value);
  // A port write through the processor's port path.
  static void out(uint8_t port, uint8_t value);

  // Tile art: 8 rows of 8 characters, one hex digit per pixel value.
  static void put_tile_2bpp(int slot, const char* const rows[8]);
  static void put_tile_4bpp_planar(int slot, const char* const rows[8]);
  static void put_tile_4bpp_packed(int slot, const char* const rows[8]);
  // Screen map entry at map column c, row m of the map at base.
  static void put_map(uint32_t base, int c, int m, uint16_t entry);
  // Every entry of a map set to one entry.
  static void fill_map(uint32_t base, uint16_t entry);
  // Points the map base port at MAP1 and MAP2.
  static void use_both_maps();
  static uint16_t map_entry(int tile, int palette, bool hflip = false, bool vflip = false,
                            bool bank = false);
  // Sprite entry i of the latched table.
  static void put_sprite(int i, int tile, int palette, int x, int y, bool hflip = false,
                         bool vflip = false, bool outside = false);
  // Colour word i of palette RAM, as 12-bit RGB.
  static void put_colour(int index, uint16_t rgb);

  // Draws one line / lines 0-143 into the machine's picture (and starts line
  // 144, which completes the frame's colours).
  static void draw(int line, int render = 1);
  static void draw_frame();
  // Console line y of the picture, 224 colour indices.
  static const uint8_t* line_pixels(int y);
  // The platform's 320 x 240 frame as a flip would show the picture now.
  static uint8_t* frame();

  // Writes the picture as a PNG and compares it pixel for pixel with
  // tests/gpu/reference/<name>.png (KEST_UPDATE_REFERENCES=1 rewrites it).
  void expect_matches_reference(const std::string& name);

  static uint8_t frameBuffer[320 * 240];

 private:
};

// Compares the PNG at actual pixel for pixel with tests/gpu/reference/<name>.png;
// with KEST_UPDATE_REFERENCES=1 in the environment it copies actual there
// instead.
void expect_png_matches_reference(const std::string& name, const std::string& actual);
