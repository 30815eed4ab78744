/*
 * Turns a recorded WAV file into two channels of samples and measures them. read_wav checks the
 * header before it splits anything, so a rejected file comes back with a problem text and empty
 * channels. The other functions take one channel's samples: its range and mean, or its rising
 * edges, whose mean gap gives a square wave's period in samples.
 */
#include "support/wav_file.h"

#include <cstring>

#include "support/files.h"

namespace {
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened first, since shifting it as an int could reach the sign bit.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
bool tag_is(const std::vector<uint8_t>& b, size_t at, const char* t) {
  return std::memcmp(b.data() + at, t, 4) == 0;
}
}  // namespace

WavFile read_wav(const std::string& path) {
  WavFile w;
  const std::vector<uint8_t> b = read_file(path);
  constexpr size_t HEADER = 44;
  if (b.size() < HEADER) {
    w.problem = "shorter than a header: " + std::to_string(b.size()) + " bytes";
    return w;
  }
  // A 52-byte file must say 44 at offset 4 and 8 here, which makes two frames.
  const uint32_t data = le32(b, 40);
  if (!tag_is(b, 0, "RIFF") || !tag_is(b, 8, "WAVE") || !tag_is(b, 12, "fmt ") ||
      !tag_is(b, 36, "data")) {
    w.problem = "not a RIFF/WAVE file with fmt and data chunks";
  } else if (le32(b, 16) != 16 || le16(b, 20) != 1 || le16(b, 22) != 2 ||
             le32(b, 24) != 44100 || le32(b, 28) != 44100 * 4 || le16(b, 32) != 4 ||
             le16(b, 34) != 16) {
    w.problem = "not 44100 Hz 16-bit stereo PCM";
  } else if (le32(b, 4) != b.size() - 8 || data != b.size() - HEADER) {
    w.problem = "length fields do not match the file size " + std::to_string(b.size());
  } else if (data % 4) {
    w.problem = "data is not whole stereo frames";
  }
  if (!w.problem.empty()) return w;
  w.valid = true;
  const size_t frames = data / 4;
  w.left.resize(frames);
  w.right.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    w.left[i] = static_cast<int16_t>(le16(b, HEADER + 4 * i));
    w.right[i] = static_cast<int16_t>(le16(b, HEADER + 4 * i + 2));
  }
  return w;
}

Levels measure_levels(const std::vector<int16_t>& s, size_t from) {
  Levels l;
  // Nothing to measure leaves all zeros and avoids dividing by zero below.
  if (from >= s.size()) return l;
  l.lowest = l.highest = s[from];
  double sum = 0;
  for (size_t i = from; i < s.size(); ++i) {
    if (s[i] < l.lowest) l.lowest = s[i];
    if (s[i] > l.highest) l.highest = s[i];
    sum += s[i];
  }
  l.mean = sum / double(s.size() - from);
  return l;
}

std::vector<size_t> rising_edges(const std::vector<int16_t>& s, size_t from, int step) {
  std::vector<size_t> edges;
  // Starts at 1 at the earliest, as each sample is compared with its predecessor.
  for (size_t i = from < 1 ? 1 : from; i < s.size(); ++i) {
    if (s[i] - s[i - 1] > step) edges.push_back(i);
  }
  return edges;
}

double mean_edge_gap(const std::vector<size_t>& edges) {
  if (edges.size() < 2) return 0;
  // The gaps add up to last minus first: edges 10, 110 and 212 give 202 / 2 = 101.
  return double(edges.back() - edges.front()) / double(edges.size() - 1);
}
