// The count of frames run, which the trace's frame range and the run report
// read.
#include "core/ws/frame_loop.h"

int frames_rendered = 0;
int frames_displayed = 0;
