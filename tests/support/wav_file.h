// Reading back the WAV files kest records: the header checked against the
// file's size, the samples split into left and right.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
  bool valid = false;
  std::string problem;  // why it is not valid
  std::vector<int16_t> left, right;
};

// A 44-byte RIFF/WAVE header for 44100 Hz 16-bit stereo PCM whose two length
// fields match the file, then the samples.
WavFile read_wav(const std::string& path);

// The range and mean of samples from .. end of one side.
struct Levels {
  int16_t lowest = 0, highest = 0;
  double mean = 0;
};
Levels measure_levels(const std::vector<int16_t>& s, size_t from = 0);

// The sample indexes from .. end of one side where it rises by more than
// step from the sample before: the starts of a square wave's high halves.
std::vector<size_t> rising_edges(const std::vector<int16_t>& s, size_t from, int step);
// The mean distance between the first and the last of those edges.
double mean_edge_gap(const std::vector<size_t>& edges);
