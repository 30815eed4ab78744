#include "sound_fixture.h"

#include <cstring>

#include "core/audio/sound.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/machine_globals.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"

namespace {
constexpr uint8_t FIRST_SOUND_PORT = port::SND_CH1_PITCH_L;
constexpr uint8_t LAST_SOUND_PORT = port::SND_LAST;
}  // namespace

void SoundTest::SetUp() {
  // The machine zeroed, as its creation leaves it.
  Machine& m = the_machine();
  std::memset(&m.ws, 0, sizeof m.ws);
  m.sound = {};
  // Bank 0 is internal RAM, where the sound DMA's sources lie here.
  savedBank0_ = pWsRomMap[0];
  pWsRomMap[0] = pWS->ram;
  // The power-on values, through the same path the reset uses.
  the_machine().scanline = 0;
  for (int p = port::SDMA_SRC_L; p <= port::SDMA_LAST; ++p) cpu_writeport(p, initialIoValue[p]);
  for (int p = port::HYPER_OUT_L_LO; p <= port::HYPER_CTRL_HI; ++p) cpu_writeport(p, initialIoValue[p]);
  for (int p = FIRST_SOUND_PORT; p <= LAST_SOUND_PORT; ++p) cpu_writeport(p, initialIoValue[p]);
}

void SoundTest::TearDown() {
  Machine& m = the_machine();
  std::memset(&m.ws, 0, sizeof m.ws);
  m.sound = {};
  pWsRomMap[0] = savedBank0_;
}

void SoundTest::out(uint8_t p, uint8_t value, int line) {
  the_machine().scanline = line;
  cpu_writeport(p, value);
}

void SoundTest::fill_wave(int c, uint8_t byte) {
  const uint32_t base = pWS->ioPorts[port::SND_WAVE_BASE] * 64u + c * 16u;
  for (uint32_t i = 0; i < 16; ++i) pWS->ram[base + i] = byte;
}

void SoundTest::set_wave(int c, std::initializer_list<uint8_t> bytes) {
  const uint32_t base = pWS->ioPorts[port::SND_WAVE_BASE] * 64u + c * 16u;
  uint32_t i = 0;
  for (uint8_t b : bytes) pWS->ram[base + i++] = b;
}

std::vector<StereoFrame> SoundTest::frame() {
  the_machine().scanline = WS_LINES_PER_FRAME;
  const int n = sound_frame_samples(the_machine());
  RefreshSound(the_machine());
  EXPECT_EQ(the_machine().sound.frameOutputPairs, n);
  std::vector<StereoFrame> block(static_cast<size_t>(n));
  std::memcpy(block.data(), the_machine().sound.frameOutput, block.size() * sizeof block[0]);
  return block;
}

std::vector<StereoFrame> SoundTest::frames(int n) {
  std::vector<StereoFrame> last;
  for (int i = 0; i < n; ++i) last = frame();
  return last;
}

std::vector<StereoSum> SoundTest::raw_sums() {
  the_machine().scanline = WS_LINES_PER_FRAME;
  sound_catch_up(the_machine(), 0, SOUND_SOURCES, SOUND_FRAME_CYCLES);
  const int n = sound_frame_samples(the_machine());
  std::vector<StereoSum> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    out[i] = {the_machine().sound.halSnd.mixLeft[i] + the_machine().sound.halSnd.hyperLeft[i],
              the_machine().sound.halSnd.mixRight[i] + the_machine().sound.halSnd.hyperRight[i]};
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
  pWS->ioPorts[port::DISP_MODE] = DISP_MODE_COLOUR_2BPP << DISP_MODE_SHIFT;
  pWS->videoMode = DISP_MODE_COLOUR_2BPP;
}

void SoundTest::mono_mode() {
  pWS->ioPorts[port::DISP_MODE] = 0;
  pWS->videoMode = 0;
}
