// The tests' libretro front end.
#include "retro_frontend.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Loads a libretro core from a shared library, drives it through its C entry points and records
// what it sends back, so that a test can inspect the result. The constructor resolves the entry
// points, registers the callbacks and starts the core; after that a game is loaded and run frame
// by frame. During those calls the core calls back into static functions, which reach the live
// object through current_, since libretro callbacks carry no user pointer. Settings, options and
// held buttons flow to the core that way, while pictures, samples, messages and log lines flow
// back into members.
RetroFrontend* RetroFrontend::current_ = nullptr;

// Looks up one entry point and casts it to the type of the member that will hold it. A missing
// name records a test failure without stopping the constructor.
template <class F>
F RetroFrontend::symbol(const char* name) {
  void* address = dlsym(library_, name);
  EXPECT_NE(address, nullptr) << "the core has no " << name;
  return reinterpret_cast<F>(address);
}

RetroFrontend::RetroFrontend(const Settings& settings) : settings_(settings) {
  EXPECT_EQ(current_, nullptr) << "one front end at a time";
  // Set before any core function is called, because the core may use a callback as soon as it is
  // registered.
  current_ = this;
  // RTLD_NOW makes unresolved references fail here instead of in the middle of a test, and
  // RTLD_LOCAL keeps the core's symbols from resolving those of libraries loaded later.
  library_ = dlopen(KEST_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    ADD_FAILURE() << "cannot open the core: " << dlerror();
    return;
  }
  retroInit_ = symbol<decltype(retroInit_)>("retro_init");
  retroDeinit_ = symbol<decltype(retroDeinit_)>("retro_deinit");
  retroSetEnvironment_ = symbol<decltype(retroSetEnvironment_)>("retro_set_environment");
  retroSetVideoRefresh_ = symbol<decltype(retroSetVideoRefresh_)>("retro_set_video_refresh");
  retroSetAudioSample_ = symbol<decltype(retroSetAudioSample_)>("retro_set_audio_sample");
  retroSetAudioSampleBatch_ = symbol<decltype(retroSetAudioSampleBatch_)>("retro_set_audio_sample_batch");
  retroSetInputPoll_ = symbol<decltype(retroSetInputPoll_)>("retro_set_input_poll");
  retroSetInputState_ = symbol<decltype(retroSetInputState_)>("retro_set_input_state");
  retroGetSystemInfo_ = symbol<decltype(retroGetSystemInfo_)>("retro_get_system_info");
  retroGetSystemAvInfo_ = symbol<decltype(retroGetSystemAvInfo_)>("retro_get_system_av_info");
  retroLoadGame_ = symbol<decltype(retroLoadGame_)>("retro_load_game");
  retroUnloadGame_ = symbol<decltype(retroUnloadGame_)>("retro_unload_game");
  retroRun_ = symbol<decltype(retroRun_)>("retro_run");
  retroReset_ = symbol<decltype(retroReset_)>("retro_reset");
  retroSerializeSize_ = symbol<decltype(retroSerializeSize_)>("retro_serialize_size");
  retroSerialize_ = symbol<decltype(retroSerialize_)>("retro_serialize");
  retroUnserialize_ = symbol<decltype(retroUnserialize_)>("retro_unserialize");
  retroGetMemoryData_ = symbol<decltype(retroGetMemoryData_)>("retro_get_memory_data");
  retroGetMemorySize_ = symbol<decltype(retroGetMemorySize_)>("retro_get_memory_size");
  retroApiVersion_ = symbol<decltype(retroApiVersion_)>("retro_api_version");
  EXPECT_EQ(retroApiVersion_(), unsigned{RETRO_API_VERSION});

  // The order RetroArch follows.
  retroSetEnvironment_(environment);
  retroSetVideoRefresh_(videoRefresh);
  retroSetAudioSample_(audioSample);
  retroSetAudioSampleBatch_(audioBatch);
  retroSetInputPoll_(inputPoll);
  retroSetInputState_(inputState);
  retroInit_();
}

// Tears down in the reverse of the start: game, core, library. current_ is cleared last because
// the core may still log or call back while it shuts down.
RetroFrontend::~RetroFrontend() {
  if (library_) {
    unload();
    retroDeinit_();
    dlclose(library_);
  }
  current_ = nullptr;
}

// Passes only a path, with no data and a size of zero, so the core has to open the file itself.
bool RetroFrontend::loadPath(const std::string& path) {
  retro_game_info game = {path.c_str(), nullptr, 0, nullptr};
  loaded_ = retroLoadGame_(&game);
  return loaded_;
}

// Passes the contents in memory. An empty path becomes null, which is how libretro marks content
// without a file name.
bool RetroFrontend::loadData(const std::string& path, const std::vector<uint8_t>& bytes) {
  retro_game_info game = {path.empty() ? nullptr : path.c_str(), bytes.data(), bytes.size(), nullptr};
  loaded_ = retroLoadGame_(&game);
  return loaded_;
}

// Does nothing unless the last load succeeded, so a test may call it before the destructor does.
void RetroFrontend::unload() {
  if (loaded_) retroUnloadGame_();
  loaded_ = false;
}

// Input is stored first because the core asks for it from inside retro_run. The counters restart
// at zero for the callbacks to add to, and each call appends one audio total to pairsPerRun_.
void RetroFrontend::runFrame(const std::set<unsigned>& buttons, int16_t stickX, int16_t stickY) {
  held_ = buttons;
  stickX_ = stickX;
  stickY_ = stickY;
  pairsThisRun_ = 0;
  pollsThisRun_ = 0;
  retroRun_();
  pairsPerRun_.push_back(pairsThisRun_);
}

void RetroFrontend::setOption(const std::string& key, const std::string& value) {
  settings_.options[key] = value;
  // Stays set until the core asks for updates, so several changes between two queries are reported
  // once.
  optionsUpdated_ = true;
}

retro_system_info RetroFrontend::systemInfo() const {
  retro_system_info info = {};
  retroGetSystemInfo_(&info);
  return info;
}

retro_system_av_info RetroFrontend::avInfo() const {
  retro_system_av_info info = {};
  retroGetSystemAvInfo_(&info);
  return info;
}

// The pointer comes straight from the core, not from a copy, so writing through it changes the
// core's memory.
uint8_t* RetroFrontend::memory(unsigned id) const { return static_cast<uint8_t*>(retroGetMemoryData_(id)); }
size_t RetroFrontend::memorySize(unsigned id) const { return retroGetMemorySize_(id); }

size_t RetroFrontend::serializeSize() const { return retroSerializeSize_(); }

// Asks for the size anew on each call. An empty result means that the core refused to save.
std::vector<uint8_t> RetroFrontend::serialize() const {
  std::vector<uint8_t> state(retroSerializeSize_());
  if (!retroSerialize_(state.data(), state.size())) return {};
  return state;
}

bool RetroFrontend::unserialize(const std::vector<uint8_t>& state) const {
  return retroUnserialize_(state.data(), state.size());
}

void RetroFrontend::reset() const { retroReset_(); }

bool RetroFrontend::environment(unsigned cmd, void* data) { return current_->handleEnvironment(cmd, data); }

bool RetroFrontend::handleEnvironment(unsigned cmd, void* data) {
  switch (cmd) {
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = log;
      return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      EXPECT_FALSE(*static_cast<const bool*>(data)) << "the core needs a game";
      return true;
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
      const auto format = *static_cast<const retro_pixel_format*>(data);
      // Refusing leaves format_ as it was, and the core has to offer another format or keep the
      // current one.
      if (format == RETRO_PIXEL_FORMAT_XRGB8888 && !settings_.acceptXrgb8888) return false;
      format_ = format;
      return true;
    }
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
      *static_cast<const char**>(data) = settings_.saveDirectory.empty() ? nullptr : settings_.saveDirectory.c_str();
      return !settings_.saveDirectory.empty();
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      *static_cast<const char**>(data) =
          settings_.systemDirectory.empty() ? nullptr : settings_.systemDirectory.c_str();
      return !settings_.systemDirectory.empty();
    case RETRO_ENVIRONMENT_GET_USERNAME:
      *static_cast<const char**>(data) = settings_.userName.empty() ? nullptr : settings_.userName.c_str();
      return !settings_.userName.empty();
    case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
      *static_cast<unsigned*>(data) = settings_.optionsVersion;
      return true;
    // The list ends at an entry with a null key.
    case RETRO_ENVIRONMENT_SET_VARIABLES:
      // "Description; default|other|...".
      for (const auto* v = static_cast<const retro_variable*>(data); v->key; ++v) {
        const std::string text = v->value;
        const size_t values = text.find("; ");
        EXPECT_NE(values, std::string::npos) << v->key;
        if (values == std::string::npos) continue;
        optionKeys_.push_back(v->key);
        // The first value is the default. In "Speed; slow|fast" the separator is at 5 and the bar
        // at 11, so 4 characters from position 7 give "slow". With a single value there is no bar,
        // and substr stops the huge count at the end of the text.
        optionDefaults_[v->key] = text.substr(values + 2, text.find('|', values) - values - 2);
      }
      return true;
    case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
      EXPECT_GE(settings_.optionsVersion, 2u) << "v2 options offered to a front end without them";
      const auto* options = static_cast<const retro_core_options_v2*>(data);
      for (const retro_core_option_v2_definition* d = options->definitions; d->key; ++d) {
        optionKeys_.push_back(d->key);
        // The default must be one of the values offered.
        bool offered = false;
        for (const retro_core_option_value* v = d->values; v->value; ++v)
          offered = offered || std::strcmp(v->value, d->default_value) == 0;
        EXPECT_TRUE(offered) << d->key << " defaults to a value it does not offer";
        optionDefaults_[d->key] = d->default_value;
      }
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE: {
      auto* variable = static_cast<retro_variable*>(data);
      // A value set by the test wins over the default the core declared; a key found in neither
      // place is refused. The text handed out still belongs to the option maps.
      const auto set = settings_.options.find(variable->key);
      if (set != settings_.options.end()) {
        variable->value = set->second.c_str();
        return true;
      }
      const auto fallback = optionDefaults_.find(variable->key);
      if (fallback == optionDefaults_.end()) return false;
      variable->value = fallback->second.c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
      *static_cast<bool*>(data) = optionsUpdated_;
      // Asking clears the flag, so one change is announced to the core once.
      optionsUpdated_ = false;
      return true;
    case RETRO_ENVIRONMENT_SET_ROTATION:
      rotation_ = *static_cast<const unsigned*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      descriptors_.clear();
      descriptorNames_.clear();
      // All names are stored before any pointer to them is taken, because growing the list could
      // move the strings and leave earlier pointers dangling.
      for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d)
        descriptorNames_.push_back(d->description);
      size_t n = 0;
      for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d, ++n) {
        retro_input_descriptor copy = *d;
        copy.description = descriptorNames_[n].c_str();
        descriptors_.push_back(copy);
      }
      return true;
    }
    case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
      return true;
    case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
      const auto* map = static_cast<const retro_memory_map*>(data);
      memoryMap_.assign(map->descriptors, map->descriptors + map->num_descriptors);
      return true;
    }
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      messages_.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    // Returning false tells the core that the command is not supported.
    default:
      return false;
  }
}

void RetroFrontend::videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  RetroFrontend& f = *current_;
  // Keeps the previous picture and its size.
  if (!data) return;  // a repeated frame
  f.pictureWidth_ = width;
  f.pictureHeight_ = height;
  f.picture_.assign(size_t{width} * height, 0);
  f.rgb565_ = f.format_ == RETRO_PIXEL_FORMAT_RGB565;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      uint32_t p;
      if (f.rgb565_) {
        uint16_t v;
        // Rows are pitch bytes apart, which can be more than the visible width takes. Copying the
        // bytes avoids assuming that the buffer is aligned.
        std::memcpy(&v, bytes + y * pitch + x * 2, 2);
        // Widened by repeating the top bits, as front ends do.
        const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
        // Full intensity stays full: red 31 becomes 248 | 7 = 255, and green 32 becomes 128 | 2 =
        // 130.
        p = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
      } else {
        std::memcpy(&p, bytes + y * pitch + x * 4, 4);
        // Drops the unused top byte, so that pixels compare equal whatever the core leaves there.
        p &= 0xFFFFFF;
      }
      f.picture_[y * width + x] = p;
    }
  }
}

// A frame here is a left and right pair: 735 frames append 1470 values but add 735 to the count.
// Returning frames reports that all were taken.
size_t RetroFrontend::audioBatch(const int16_t* data, size_t frames) {
  RetroFrontend& f = *current_;
  f.samples_.insert(f.samples_.end(), data, data + 2 * frames);
  f.pairsThisRun_ += frames;
  return frames;
}

void RetroFrontend::audioSample(int16_t left, int16_t right) {
  RetroFrontend& f = *current_;
  f.samples_.push_back(left);
  f.samples_.push_back(right);
  f.pairsThisRun_ += 1;
}

void RetroFrontend::inputPoll() { ++current_->pollsThisRun_; }

// Answers for the first port alone, from what runFrame stored. Buttons read as 1 or 0; on the
// right stick the X id gives stickX_ and any other id stickY_. The left stick reads as centred.
int16_t RetroFrontend::inputState(unsigned port, unsigned device, unsigned index, unsigned id) {
  const RetroFrontend& f = *current_;
  if (port != 0) return 0;
  if (device == RETRO_DEVICE_JOYPAD && index == 0) return f.held_.count(id) ? 1 : 0;
  if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_RIGHT)
    return id == RETRO_DEVICE_ID_ANALOG_X ? f.stickX_ : f.stickY_;
  return 0;
}

// Formats the message into a fixed buffer, cutting it after 1023 characters. Warnings and errors
// are kept, lower levels dropped. The check on current_ allows a message to arrive when no front
// end exists.
void RetroFrontend::log(retro_log_level level, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (level >= RETRO_LOG_WARN && current_) current_->errorLog_.push_back(text);
}
