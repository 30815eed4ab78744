// A small libretro front end for the tests: it dlopens a core, answers its
// environment calls the way RetroArch does for the ones Kest uses, and keeps
// what the core hands over (pictures, sample batches, messages, options,
// descriptors, rotation, memory maps) for the tests to look at.
#pragma once
#include <libretro.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class RetroFrontend {
 public:
  struct Settings {
    std::string saveDirectory;  // empty: the front end has none
    std::string systemDirectory;
    std::string userName;
    bool acceptXrgb8888 = true;  // false: only RGB565 pictures are taken
    unsigned optionsVersion = 2;  // 0: the core must announce plain variables
    std::map<std::string, std::string> options;  // values set by the "player"
  };

  // Opens the core at path (the test fails on a missing symbol) and starts
  // it: retro_set_environment, the other callbacks, retro_init.
  explicit RetroFrontend(const Settings& settings);
  // retro_unload_game (when a game is loaded), retro_deinit, dlclose.
  ~RetroFrontend();
  RetroFrontend(const RetroFrontend&) = delete;
  RetroFrontend& operator=(const RetroFrontend&) = delete;

  // retro_load_game with the path only, or with the bytes (and the path).
  bool loadPath(const std::string& path);
  bool loadData(const std::string& path, const std::vector<uint8_t>& bytes);
  void unload();

  // One retro_run with these RetroPad buttons held (RETRO_DEVICE_ID_JOYPAD_*)
  // and the right stick at (x, y).
  void runFrame(const std::set<unsigned>& buttons = {}, int16_t stickX = 0, int16_t stickY = 0);
  // Changes an option as a player would in the menu (seen at the next run).
  void setOption(const std::string& key, const std::string& value);

  retro_system_info systemInfo() const;
  retro_system_av_info avInfo() const;

  // The last picture as 0x00RRGGBB pixels (RGB565 ones widened), rows of width.
  const std::vector<uint32_t>& picture() const { return picture_; }
  unsigned pictureWidth() const { return pictureWidth_; }
  unsigned pictureHeight() const { return pictureHeight_; }
  bool pictureIsRgb565() const { return rgb565_; }
  // Stereo pairs handed over by each retro_run, and all samples so far.
  const std::vector<size_t>& pairsPerRun() const { return pairsPerRun_; }
  const std::vector<int16_t>& samples() const { return samples_; }

  unsigned rotation() const { return rotation_; }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::vector<std::string>& errorLog() const { return errorLog_; }
  const std::vector<retro_input_descriptor>& descriptors() const { return descriptors_; }
  const std::vector<std::string>& optionKeys() const { return optionKeys_; }
  const std::vector<retro_memory_descriptor>& memoryMap() const { return memoryMap_; }

  // The core's memory of the given RETRO_MEMORY_* kind.
  uint8_t* memory(unsigned id) const;
  size_t memorySize(unsigned id) const;

  std::vector<uint8_t> serialize() const;
  size_t serializeSize() const;
  bool unserialize(const std::vector<uint8_t>& state) const;
  void reset() const;

 private:
  static RetroFrontend* current_;
  static bool environment(unsigned cmd, void* data);
  static void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch);
  static size_t audioBatch(const int16_t* data, size_t frames);
  static void audioSample(int16_t left, int16_t right);
  static void inputPoll();
  static int16_t inputState(unsigned port, unsigned device, unsigned index, unsigned id);
  static void log(retro_log_level level, const char* format, ...);
  bool handleEnvironment(unsigned cmd, void* data);

  template <class F>
  F symbol(const char* name);

  void* library_ = nullptr;
  bool loaded_ = false;
  Settings settings_;
  retro_pixel_format format_ = RETRO_PIXEL_FORMAT_0RGB1555;
  bool optionsUpdated_ = false;

  std::vector<uint32_t> picture_;
  unsigned pictureWidth_ = 0, pictureHeight_ = 0;
  bool rgb565_ = false;
  std::vector<size_t> pairsPerRun_;
  std::vector<int16_t> samples_;
  size_t pairsThisRun_ = 0;
  std::set<unsigned> held_;
  int16_t stickX_ = 0, stickY_ = 0;
  int pollsThisRun_ = 0;

  unsigned rotation_ = 0;
  std::vector<std::string> messages_;
  std::vector<std::string> errorLog_;
  std::vector<retro_input_descriptor> descriptors_;
  std::vector<std::string> descriptorNames_;
  std::vector<std::string> optionKeys_;
  std::map<std::string, std::string> optionDefaults_;
  std::vector<retro_memory_descriptor> memoryMap_;

  // The core's entry points.
  void (*retroInit_)() = nullptr;
  void (*retroDeinit_)() = nullptr;
  void (*retroSetEnvironment_)(retro_environment_t) = nullptr;
  void (*retroSetVideoRefresh_)(retro_video_refresh_t) = nullptr;
  void (*retroSetAudioSample_)(retro_audio_sample_t) = nullptr;
  void (*retroSetAudioSampleBatch_)(retro_audio_sample_batch_t) = nullptr;
  void (*retroSetInputPoll_)(retro_input_poll_t) = nullptr;
  void (*retroSetInputState_)(retro_input_state_t) = nullptr;
  void (*retroGetSystemInfo_)(retro_system_info*) = nullptr;
  void (*retroGetSystemAvInfo_)(retro_system_av_info*) = nullptr;
  bool (*retroLoadGame_)(const retro_game_info*) = nullptr;
  void (*retroUnloadGame_)() = nullptr;
  void (*retroRun_)() = nullptr;
  void (*retroReset_)() = nullptr;
  size_t (*retroSerializeSize_)() = nullptr;
  bool (*retroSerialize_)(void*, size_t) = nullptr;
  bool (*retroUnserialize_)(const void*, size_t) = nullptr;
  void* (*retroGetMemoryData_)(unsigned) = nullptr;
  size_t (*retroGetMemorySize_)(unsigned) = nullptr;
  unsigned (*retroApiVersion_)() = nullptr;

 public:
  // Input polls during the last retro_run (the core must poll once).
  int pollsLastRun() const { return pollsThisRun_; }
};
