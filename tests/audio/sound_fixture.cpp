#include "sound_fixture.h"

#include "kest/audio/sound.h"
#include "kest/common/sound_ring.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "kest/ws/scanline.h"

namespace {
constexpr uint8_t FIRST_SOUND_PORT = port::SND_CH1_PITCH_L;
constexpr uint8_t LAST_SOUND_PORT = port::SND_VOICE_CTRL;
}  // namespace

void SoundTest::SetUp() {
  savedState_ = pWS;
  state_ = std::make_unique<WsState>();  // zeroed, as machine creation leaves it
  pWS = state_.get();
  halSnd = {};
  HAL_Sound_Init();
  // The power-on values, through the same path the reset uses.
  ws_scanline = 0;
  for (int p = FIRST_SOUND_PORT; p <= LAST_SOUND_PORT; ++p) {
    cpu_writeport(p, initialIoValue[p]);
  }
}

void SoundTest::TearDown() {
  halSnd = {};
  pWS = savedState_;
}

void SoundTest::out(uint8_t p, uint8_t value, int line) {
  ws_scanline = line;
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
  ws_scanline = WS_LINES_PER_FRAME;
  RefreshSound();
  std::vector<StereoFrame> block(SAMPLES_PER_FRAME);
  gp2x_sound_frame(nullptr, block.data(), SAMPLES_PER_FRAME);
  return block;
}

std::vector<StereoFrame> SoundTest::frames(int n) {
  std::vector<StereoFrame> last;
  for (int i = 0; i < n; ++i) last = frame();
  return last;
}
