// What the real kest binary records of a sound cartridge: a headless run of
// some frames with --wav, read back.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/process.h"
#include "support/wav_file.h"

inline WavFile record_cartridge_sound(const TempDir& dir, const std::string& rom, int frames) {
  const std::string wav = dir.file("sound.wav");
  const RunResult r =
      run_kest({rom_path(rom), "--headless", "--frames", std::to_string(frames), "--wav", wav}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  return read_wav(wav);
}
