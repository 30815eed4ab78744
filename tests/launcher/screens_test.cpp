// The real kestmenu under SDL's dummy video driver: screenshots of its
// screens against reference images, and the arrow's movements as its
// "FLECHA" trace shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "menu_home.h"
#include "screen_images.h"

namespace {

std::vector<std::string> repeat(const std::string& line, int times) { return std::vector<std::string>(size_t(times), line); }

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

void add_numbered_roms(const MenuHome& home, int count) {
  char name[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "game%02d.ws", i);
    home.add_rom(name);
  }
}

struct ScreenCase {
  const char* name;
  int roms;
  std::vector<std::string> events;
  int pass;
  const char* reference;
};

class Screens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, MatchReference) {
  const ScreenCase& c = GetParam();
  MenuHome home;
  add_numbered_roms(home, c.roms);
  const std::string shot = home.file("shot.bmp");
  RunResult r = home.run(c.events, {"--frames", std::to_string(c.pass), "--screenshot-pass",
                                    std::to_string(c.pass), shot});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(compare_with_reference(shot, c.reference), "");
}

const std::vector<std::string> kChooseFirst = {"202 return"};

INSTANTIATE_TEST_SUITE_P(
    Cases, Screens,
    ::testing::Values(
        ScreenCase{"Title", 0, {}, 1, "title.png"},
        ScreenCase{"EmptyList", 0, {}, 202, "list_empty.png"},
        ScreenCase{"ThreeRoms", 3, {}, 202, "list_three.png"},
        // Up from row 0 puts the arrow on row 12, below the last entry.
        ScreenCase{"ThreeRomsUpWrapsToRow12", 3, {"202 up"}, 203, "list_three_row12.png"},
        // Rows from the 14th on fall below the screen.
        ScreenCase{"TwentyRomsClipped", 20, {}, 202, "list_twenty.png"},
        ScreenCase{"OptionsInitial", 3, kChooseFirst, 203, "options_initial.png"},
        ScreenCase{"SixteenClockStepsReturnTo200", 3, concat({kChooseFirst, repeat("203 right", 16)}), 203,
                   "options_initial.png"},
        ScreenCase{"FourThemeStepsReturnToWhite", 3,
                   concat({kChooseFirst, {"203 down"}, repeat("203 right", 4), {"203 up"}}), 203,
                   "options_initial.png"},
        ScreenCase{"OptionsChanged", 3,
                   {"202 return", "203 right", "203 down", "203 right", "203 down", "203 right"}, 203,
                   "options_changed.png"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArrowCase {
  const char* name;
  int roms;
  std::vector<std::string> events;
  int lastPass;
  std::vector<int> trace;  // arrow_y of each list pass from 202 on
};

class Arrow : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Arrow, MovesAsTraced) {
  const ArrowCase& c = GetParam();
  MenuHome home;
  add_numbered_roms(home, c.roms);
  RunResult r = home.run(c.events, {"--frames", std::to_string(c.lastPass)});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, arrow_trace(c.trace));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Arrow,
    ::testing::Values(
        // An empty list never normalises the arrow: Down moves it once, to
        // 15 (below the titles' row), and no further.
        ArrowCase{"EmptyListNeverNormalised", 0, {"202 down", "203 down", "204 up"}, 204, {15, 15, 0}},
        ArrowCase{"ThreeRomsDownStopsAtTheLast", 3, {"202 down", "203 down", "204 down"}, 204, {52, 67, 67}},
        ArrowCase{"ThreeRomsUpWrapsToRow12", 3, {"202 up"}, 203, {22, 217}},
        ArrowCase{"ThirteenRomsDownStopsOnRow12", 13, concat({repeat("202 down", 12), {"203 down"}}), 203,
                  {217, 217}},
        ArrowCase{"TwentyRomsDownFromRow12WrapsToRow0", 20, concat({repeat("202 down", 12), {"203 down"}}),
                  204, {217, 232, 37}},
        ArrowCase{"JoystickButtons", 3, {"202 button 4", "202 button 4", "203 button 0"}, 203, {67, 52}},
        ArrowCase{"OtherInputIgnored", 3, {"202 right", "202 left", "202 space", "202 button 6", "202 button 1"},
                  202, {37}},
        // The title reads no input: its events wait in the queue.
        ArrowCase{"TitlePassesLeaveEventsQueued", 3, {"5 down", "150 down"}, 202, {67}},
        // Choosing where there is no entry does nothing: the list stays.
        ArrowCase{"ChoosingAnEmptyRowIgnored", 3, {"202 up", "203 return", "204 button 13"}, 204,
                  {22, 217, 217}},
        ArrowCase{"ChoosingBetweenRowsIgnored", 3, {"202 up", "202 return"}, 203, {22, 217}},
        ArrowCase{"ChoosingInAnEmptyListIgnored", 0, {"202 return"}, 203, {0, 0}},
        ArrowCase{"FourteenthRomCannotBeChosen", 20, concat({repeat("202 down", 13), {"202 return"}}), 203,
                  {232, 37}},
        // A choice ends the list: its pass still traces, the options do not.
        ArrowCase{"ChoosingEndsTheTrace", 3, {"202 down", "203 return"}, 210, {52, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
