// Input files: any bytes as the text of a --play-input file. A text the
// parser accepts is played back, recorded as a run records its buttons,
// and the recording read again: both must give the same buttons at every
// frame where anything could differ. Formatting a button word and parsing
// it back must give the word.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/input_replay.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* RECORDING_PATH = "fuzz-recording.txt";
constexpr int BUTTON_TEXT_SIZE = 256;

// What a replay of these changes holds at frame: the last change at or
// before it (later lines of one frame win), none before the first.
uint32_t held_at(const std::vector<InputChange>& changes, int frame) {
  uint32_t buttons = 0;
  for (const InputChange& c : changes) {
    if (c.frame > frame) break;
    buttons = c.buttons;
  }
  return buttons;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<InputChange> changes;
  std::string error;
  if (!parse_input_text(text, &changes, &error)) {
    // Every refusal names its line.
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  for (const InputChange& c : changes) {
    char formatted[BUTTON_TEXT_SIZE];
    format_buttons(c.buttons, formatted, sizeof formatted);
    uint32_t back = ~c.buttons;
    if (!parse_buttons(formatted, &back) || back != c.buttons) std::abort();
  }

  // The run records what it reads at every frame that has a line; the
  // frames between repeat the last and write nothing.
  if (!input_record_open(RECORDING_PATH)) std::abort();
  for (size_t i = 0; i < changes.size(); ++i) {
    if (i + 1 < changes.size() && changes[i + 1].frame == changes[i].frame) continue;
    input_record(changes[i].frame, held_at(changes, changes[i].frame));
  }
  input_replay_close();

  FILE* f = std::fopen(RECORDING_PATH, "rb");
  if (!f) std::abort();
  std::string recorded;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) recorded.append(chunk, n);
  std::fclose(f);
  std::vector<InputChange> replayed;
  if (!parse_input_text(recorded, &replayed, &error)) std::abort();
  // Recording keeps only changes: never more lines than were read.
  if (replayed.size() > changes.size()) std::abort();

  std::vector<int> probes = {0};
  for (const InputChange& c : changes) {
    probes.push_back(c.frame);
    if (c.frame > 0) probes.push_back(c.frame - 1);
    if (c.frame < 0x7FFFFFFF) probes.push_back(c.frame + 1);
  }
  // And the same through the replay itself, as a run reads it.
  if (!input_play_open(RECORDING_PATH)) std::abort();
  for (int frame : probes) {
    const uint32_t expected = held_at(changes, frame);
    if (held_at(replayed, frame) != expected || input_play_buttons(frame) != expected) std::abort();
  }
  input_replay_close();
  return 0;
}
