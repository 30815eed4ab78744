/*
 * Puts one shared machine into a known state for each sound test, then drives it by port writes
 * and frame ends. A write lands on the scanline given with it; ending a frame moves the clock to
 * the frame's end and hands back that frame's samples.
 */
#include "sound_fixture.h"

#include <cstring>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"

namespace {
constexpr uint8_t FIRST_SOUND_PORT = port::SND_CH1_PITCH_L;
constexpr uint8_t LAST_SOUND_PORT = port::SND_LAST;
}  // namespace

// Made once (it is large) and zeroed for every test, as a new machine is.
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

void SoundTest::SetUp() {
  Machine& m = machine();
  // Only ws and sound are cleared: the processor's cycle count and the other romMap banks carry
  // over, so a test that changes them must put them back.
  std::memset(&m.ws, 0, sizeof m.ws);
  m.sound = {};
  // Bank 0 is internal RAM, where the sound DMA's sources lie here.
  m.romMap[0] = m.ws.ram;
  // The power-on values, through the same path the reset uses.
  m.scanline = 0;
  for (int p = port::SDMA_SRC_L; p <= port::SDMA_LAST; ++p) cpu_writeport(m, p, initialIoValue[p]);
  for (int p = port::HYPER_OUT_L_LO; p <= port::HYPER_CTRL_HI; ++p) cpu_writeport(m, p, initialIoValue[p]);
  for (int p = FIRST_SOUND_PORT; p <= LAST_SOUND_PORT; ++p) cpu_writeport(m, p, initialIoValue[p]);
}

void SoundTest::out(uint8_t p, uint8_t value, int line) {
  machine().scanline = line;
  cpu_writeport(machine(), p, value);
}

void SoundTest::fill_wave(int c, uint8_t byte) {
  // The base is read now, so a wave base written later leaves these bytes behind. At base 2,
  // channel 3 starts at 2 x 64 + 3 x 16 = 176.
  const uint32_t base = machine().ws.ioPorts[port::SND_WAVE_BASE] * 64u + c * 16u;
  for (uint32_t i = 0; i < 16; ++i) machine().ws.ram[base + i] = byte;
}

void SoundTest::set_wave(int c, std::initializer_list<uint8_t> bytes) {
  const uint32_t base = machine().ws.ioPorts[port::SND_WAVE_BASE] * 64u + c * 16u;
  uint32_t i = 0;
  // Fewer than 16 bytes leave the wave's tail as it was.
  for (uint8_t b : bytes) machine().ws.ram[base + i++] = b;
}

std::vector<StereoFrame> SoundTest::frame() {
  machine().scanline = WS_LINES_PER_FRAME;
  // Asked for before the frame ends, as the count differs between frames.
  const int n = sound_frame_samples(machine());
  RefreshSound(machine());
  EXPECT_EQ(machine().sound.frameOutputPairs, n);
  std::vector<StereoFrame> block(static_cast<size_t>(n));
  std::memcpy(block.data(), machine().sound.frameOutput, block.size() * sizeof block[0]);
  return block;
}

std::vector<StereoFrame> SoundTest::frames(int n) {
  std::vector<StereoFrame> last;
  for (int i = 0; i < n; ++i) last = frame();
  return last;
}

std::vector<StereoSum> SoundTest::raw_sums() {
  machine().scanline = WS_LINES_PER_FRAME;
  sound_catch_up(machine(), 0, SOUND_SOURCES, SOUND_FRAME_CYCLES);
  const int n = sound_frame_samples(machine());
  std::vector<StereoSum> out(static_cast<size_t>(n));
  // Copied out before frame() below finishes the frame these buffers belong to.
  for (int i = 0; i < n; ++i) {
    out[i] = {machine().sound.halSnd.mixLeft[i] + machine().sound.halSnd.hyperLeft[i],
              machine().sound.halSnd.mixRight[i] + machine().sound.halSnd.hyperRight[i]};
  }
  frame();
  return out;
}

std::vector<StereoSum> SoundTest::sums() {
  std::vector<StereoSum> out = raw_sums();
  for (StereoSum& s : out) {
    s[0] /= CHANNEL_OUTPUT_SCALE;
    s[1] /= CHANNEL_OUTPUT_SCALE;
  }
  return out;
}

void SoundTest::colour_mode() {
  // Set directly, not through the port path, so the port and videoMode must be changed together.
  machine().ws.ioPorts[port::DISP_MODE] = DISP_MODE_COLOUR_2BPP << DISP_MODE_SHIFT;
  machine().ws.videoMode = DISP_MODE_COLOUR_2BPP;
}

void SoundTest::mono_mode() {
  machine().ws.ioPorts[port::DISP_MODE] = 0;
  machine().ws.videoMode = 0;
}
