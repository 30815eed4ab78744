// Temporary bodies until the shell's own files land; delete when replaced.
#include "kest/files.h"
#include "kest/gp2x.h"
#include "kest/common/save_files.h"
#include "kest/platform/gp2x.h"
// These definitions satisfy the linker for the shell and platform calls: the functions touch no
// file, device or argument and return constants.
char boot_path[SAVE_PATH_SIZE];
char save_dir[SAVE_PATH_SIZE];
char roms_name[SAVE_PATH_SIZE];
char sram_path[SAVE_PATH_SIZE];
int HAL_Cfg_Load(const char*, void*, size_t) { return 0; }
int HAL_Cfg_Save(const char*, const void*, size_t) { return 0; }
int HAL_Mem_Load(void*, size_t) { return 0; }
int HAL_Mem_Save(const void*, size_t) { return 0; }
// Neither output pointer is written, so a caller must not use the image or size after this 0.
int load_rom(const char*, uint8_t**, uint32_t*) { return 0; }
int hack_the_mmu() { return 1; }
// One byte per pixel, 76800 in all; the video layer below points at it.
static uint8_t frame[320 * 240];
Gp2xVideoLayer gp2x_video_RGB[1] = {{frame}};
PlatformOptions platform_options;
int gp2x_init(int, int, int, int, int, int, int) { return 0; }
void gp2x_deinit() {}
// The clock stands still, so a loop waiting for time to pass would not end.
uint32_t gp2x_timer_read() { return 0; }
uint32_t gp2x_joystick_read() { return 0; }
void gp2x_sound_volume(int, int) {}
void gp2x_sound_pause(int) {}
void gp2x_video_RGB_color8(int, int, int, int) {}
void gp2x_video_RGB_setpalette() {}
void gp2x_video_RGB_flip(int) {}
bool platform_quit_requested() { return false; }
