// Rewind against a model that keeps the whole machine state of every frame
// the buffer captured on the current course of play: each step back must
// land on a frame the model holds, earlier than where the machine stood,
// with exactly the state captured there. The input is a list of operations:
//
//   byte % 4 == 0  run (byte / 4) % 8 + 1 frames, the next byte as the keys
//   byte % 4 == 1  poke: the next three bytes put a value into RAM or SRAM
//                  (offset 16-bit little-endian, high bit of the byte: SRAM)
//   byte % 4 == 2  step back (byte / 4) % 8 + 1 times, as holding the key does
//   byte % 4 == 3  forget the history (a state slot loaded) or, with bit 2,
//                  load the model's state of an earlier frame and forget it
//
// After every frame the rewind buffer is offered a capture, as the player
// does at the end of each pass; the model keeps the state of each frame the
// buffer took (a poke after it changes the machine, not that snapshot).
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/state/rewind.h"
#include "core/state/save_state.h"
#include "core/ws/frame_loop.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "fuzz/fuzz_console.h"

namespace {

RewindBuffer& rewindBuffer() {
  static RewindBuffer buffer;
  return buffer;
}

constexpr uint32_t IMAGE_SIZE = 0x20000;
constexpr uint8_t SAVE_SRAM_32K = 0x02;
constexpr size_t SRAM_IN_USE = 32 * 1024;
// Enough frames for the ring to fill and wrap (one snapshot every 5 frames)
// while the model's copies stay within memory.
constexpr int MAX_FRAMES = 1200;
constexpr uint32_t KEY_MASK = 0xFFF;

const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> img = [] {
    std::vector<uint8_t> bytes = fuzz_idle_image(IMAGE_SIZE);
    bytes[bytes.size() - FOOTER_SAVE_TYPE] = SAVE_SRAM_32K;
    return bytes;
  }();
  return img;
}

std::vector<uint8_t> capture() {
  std::vector<uint8_t> state(machine_state_size(fuzz_machine()));
  machine_state_capture(fuzz_machine(), state.data());
  return state;
}

// The model: the state at each frame boundary of the course the machine is
// on. Going back to frame F keeps the frames up to F; what follows is
// played anew.
std::map<int, std::vector<uint8_t>> model;

void forget_after(int frame) { model.erase(model.upper_bound(frame), model.end()); }

// A capture shows as a new snapshot, or as the oldest one dropped for it;
// capturing leaves the machine as it was, so the model copies it after.
void offer_capture() {
  const int count = rewind_snapshot_count(rewindBuffer());
  const int oldest = rewind_oldest_frame(rewindBuffer());
  rewind_capture(rewindBuffer(), fuzz_machine());
  if (rewind_snapshot_count(rewindBuffer()) != count || rewind_oldest_frame(rewindBuffer()) != oldest)
    model[fuzz_machine().framesRendered] = capture();
}

int finish() {
  rewind_clear(rewindBuffer());
  model.clear();
  fuzz_power_off();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz_power_on(image())) return 0;
  fuzz_machine().framesRendered = 0;
  rewind_clear(rewindBuffer());
  model.clear();
  offer_capture();

  int framesRun = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t op = data[i];
    const int count = (op >> 2) % 8 + 1;
    switch (op % 4) {
      case 0: {
        if (framesRun >= MAX_FRAMES) break;
        const uint32_t keys = i + 1 < size ? data[++i] * 0x11u & KEY_MASK : 0;
        for (int f = 0; f < count; ++f) {
          fuzz_machine().key = keys;
          ws_runFrame(fuzz_machine(), f + 1 == count);
          ++fuzz_machine().framesRendered;
          ++framesRun;
          offer_capture();
        }
        break;
      }
      case 1: {
        if (i + 4 >= size) return finish();
        const uint8_t where = data[i + 1];
        const uint16_t offset = static_cast<uint16_t>(data[i + 2] | data[i + 3] << 8);
        const uint8_t value = data[i + 4];
        i += 4;
        if (where & 0x80)
          fuzz_machine().ws.sram[offset % SRAM_IN_USE] = value;
        else
          fuzz_machine().ws.ram[offset] = value;
        break;
      }
      case 2:
        for (int s = 0; s < count; ++s) {
          const int before = fuzz_machine().framesRendered;
          const bool stepped = rewind_step_back(rewindBuffer(), fuzz_machine());
          if (!stepped) {
            // Nothing to go back to: the machine has not moved.
            if (fuzz_machine().framesRendered != before) std::abort();
            break;
          }
          const auto held = model.find(fuzz_machine().framesRendered);
          if (fuzz_machine().framesRendered >= before || held == model.end() || capture() != held->second)
            std::abort();
          forget_after(fuzz_machine().framesRendered);
        }
        break;
      default:
        if (op & 4) {
          // Back to an earlier frame of the model, as a loaded slot would.
          const int target = fuzz_machine().framesRendered - count * 3;
          const auto at = model.lower_bound(target < 0 ? 0 : target);
          if (at != model.end()) {
            machine_state_restore(fuzz_machine(), at->second.data());
            if (capture() != at->second) std::abort();
          }
        }
        rewind_clear(rewindBuffer());
        model.clear();
        break;
    }
  }
  return finish();
}
