// Cartridge images and output checks for the shell's tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// An image of `size` bytes of NOP instructions; the footer's save-type byte
// is set when saveType is given (NOPs elsewhere read as "no patch, horizontal").
std::vector<uint8_t> nop_image(size_t size, int saveType = -1);

// The value of "[INFO] NAME" in a run's output ("" when missing), e.g.
// info_value(out, "Frames rendered = ") -> "300".
std::string info_value(const std::string& out, const std::string& name);

inline constexpr size_t KIB = 1024;

// The colour of the top-left pixel of a PNG file as 0xRRGGBB (-1 when the
// file cannot be read), and its size.
long png_first_pixel(const std::string& path, int* width = nullptr, int* height = nullptr);
