/*
 * Turns the console's frame counts and drawing time, with the elapsed time from the caller, into
 * the figures printed at the end of a run. The counters are read once at the start, so every line
 * describes the same moment. The console is only read and nothing is kept between calls.
 */
#include "frontends/kest/run_report.h"

#include <cstdio>

#include "host/common/printable.h"

namespace {
// Quotients are single precision, as the report always was; 0 instead of a
// division by zero.
float ratio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

void print_run_report(const char* image, int speed, int frameSkip, uint64_t elapsedMs,
                      const kest::Console& console) {
  const int frames_rendered = static_cast<int>(console.framesRun());
  const int frames_displayed = static_cast<int>(console.framesDrawn());
  const int gputime = static_cast<int>(console.drawingMilliseconds());
  const float play = static_cast<float>(elapsedMs) / 1000.0f;
  const float rendered = static_cast<float>(frames_rendered);
  const float displayed = static_cast<float>(frames_displayed);
  const float fps = ratio(rendered, play);
  const float gpu = static_cast<float>(gputime) / 1000.0f;
  // Whatever was not spent drawing counts as CPU time: 10000 ms elapsed with 2500 ms of drawing
  // gives 10 - 2.5 = 7.5 seconds, printed below as shares of 75% and 25%.
  const float cpu = play + static_cast<float>(gputime) / -1000.0f;
  // Frames passed over for each one shown: 300 run and 60 drawn give 300 / 60 - 1 = 4. Zero is
  // tested here because ratio's 0 would turn into -1 after the subtraction.
  const float averageSkip = frames_displayed != 0 ? rendered / displayed - 1.0f : 0.0f;
  // The percentage is of 60 frames a second, the handheld's screen rate, not
  // the machine's 75.
  const int percent = static_cast<int>(fps * 100.0f / 60.0f);

  std::printf("[INFO] ROM: %s\n", printable(image).c_str());
  std::printf("[INFO] Speed: %d Mhz, Frameskip: %d\n", speed, frameSkip);
  std::printf("[INFO] Frames rendered = %d\n", frames_rendered);
  std::printf("[INFO] Frames displayed: %d\n", frames_displayed);
  std::printf("[INFO] Average Frameskip = %.2f\n", static_cast<double>(averageSkip));
  std::printf("[INFO] Average FPS = %.2f (%d%%).\n", static_cast<double>(fps), percent);
  std::printf("[INFO] CPU time: %.2f sec.\n", static_cast<double>(cpu));
  std::printf("[INFO] GPU time: %.2f ms * %d frames displayed = %.2f sec.\n",
              static_cast<double>(ratio(static_cast<float>(gputime), displayed)), frames_displayed,
              static_cast<double>(gpu));
  // Each number is followed by a bare percent sign.
  std::printf("[INFO] CPU: %.2f%% / GPU: %.2f%%\n", static_cast<double>(ratio(cpu * 100.0f, play)),
              static_cast<double>(ratio(gpu * 100.0f, play)));
  std::printf("[INFO] Play time = %.2f sec.\n\n", static_cast<double>(play));
}
