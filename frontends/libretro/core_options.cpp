// The core options. Values are fixed lists, as the API has them, so the
// owner's name comes from the front end's user name and the birthday is
// picked as year, month and day.
#include "core_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Each key ties a row of the table below to the query in core_options_read, so both sides must use
// the same constant.
constexpr const char* KEY_SCHEME = "kest_mono_scheme";
constexpr const char* KEY_ROTATION = "kest_rotation";
constexpr const char* KEY_GHOSTING = "kest_lcd_ghosting";
constexpr const char* KEY_OWNER_NAME = "kest_owner_name";
constexpr const char* KEY_BIRTH_YEAR = "kest_birth_year";
constexpr const char* KEY_BIRTH_MONTH = "kest_birth_month";
constexpr const char* KEY_BIRTH_DAY = "kest_birth_day";
// Not a number on purpose: number_of turns it into 0, which CoreSettings takes as "leave the
// EEPROM alone".
constexpr const char* KEEP = "keep";

constexpr int FIRST_BIRTH_YEAR = 1940;
constexpr int LAST_BIRTH_YEAR = 2030;
// Both ends count: 2030 - 1940 + 1 = 91 years.
constexpr int YEAR_COUNT = LAST_BIRTH_YEAR - FIRST_BIRTH_YEAR + 1;
// The years and the leading "keep" take 92 entries; the strict comparison leaves at least one more
// for the null entry that ends the list.
static_assert(YEAR_COUNT + 1 < RETRO_NUM_CORE_OPTION_VALUES_MAX);

// The numbers offered for the birthday, as text the option values point at.
char yearText[YEAR_COUNT][5];
// Two digits and the closing zero. The option values hold pointers into these arrays, so the text
// must live as long as the table.
char dayText[31][3];

// Not const, because the birthday rows start with empty value lists that fill_birthday_values
// completes. The row with the null key ends the table and must stay last.
retro_core_option_v2_definition definitions[] = {
    {KEY_SCHEME, "Monochrome colours", nullptr,
     "The tint that the 16 shades of a monochrome game are drawn in.", nullptr, nullptr,
     {{"white", "White"}, {"amber", "Amber"}, {"green", "Green"}, {"blue", "Blue"}, {nullptr, nullptr}},
     "white"},
    {KEY_ROTATION, "Screen rotation", nullptr,
     "Auto turns the picture and the controls for cartridges made to be held "
     "vertically; the others force one way.",
     nullptr, nullptr,
     {{"auto", "Auto"}, {"horizontal", "Horizontal"}, {"vertical", "Vertical"}, {nullptr, nullptr}},
     "auto"},
    {KEY_GHOSTING, "LCD ghosting", nullptr,
     "Blends each frame with the one before, as the console's slow LCD shows "
     "flickering sprites.",
     nullptr, nullptr, {{"disabled", "Off"}, {"enabled", "On"}, {nullptr, nullptr}}, "disabled"},
    {KEY_OWNER_NAME, "Owner name", nullptr,
     "The name in the console's own EEPROM: kept as it is, or set from the "
     "front end's user name (letters, digits and spaces, up to 16).",
     nullptr, nullptr,
     {{KEEP, "Keep"}, {"username", "Front end user name"}, {nullptr, nullptr}}, KEEP},
    {KEY_BIRTH_YEAR, "Owner birthday: year", nullptr,
     "With month and day set too, the birthday in the console's own EEPROM.", nullptr, nullptr,
     {}, KEEP},
    {KEY_BIRTH_MONTH, "Owner birthday: month", nullptr, nullptr, nullptr, nullptr, {}, KEEP},
    {KEY_BIRTH_DAY, "Owner birthday: day", nullptr, nullptr, nullptr, nullptr, {}, KEEP},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}, nullptr},
};

// Labels only: the values behind them are "1" to "12", which number_of can parse.
constexpr const char* MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
char monthText[12][3];

// Returns a reference into the table, so what the caller writes lands in the rows that are
// announced.
retro_core_option_v2_definition& definition(const char* key) {
  for (retro_core_option_v2_definition& d : definitions)
    if (d.key && std::strcmp(d.key, key) == 0) return d;
  // Reached only when a key constant has no row in the table.
  std::abort();
}

// Must run before the table is announced in either form. A repeated call writes the same text to
// the same places. Entries it does not touch stay null from static initialisation, and the first
// of them ends each list.
void fill_birthday_values() {
  retro_core_option_value* years = definition(KEY_BIRTH_YEAR).values;
  years[0] = {KEEP, "Keep"};
  // Entry 0 is taken by "keep", so the years sit one place up: i = 0 puts "1940" in entry 1, i =
  // 90 puts "2030" in entry 91.
  for (int i = 0; i < YEAR_COUNT; ++i) {
    std::snprintf(yearText[i], sizeof yearText[i], "%d", FIRST_BIRTH_YEAR + i);
    years[i + 1] = {yearText[i], nullptr};
  }
  retro_core_option_value* months = definition(KEY_BIRTH_MONTH).values;
  months[0] = {KEEP, "Keep"};
  for (int i = 0; i < 12; ++i) {
    std::snprintf(monthText[i], sizeof monthText[i], "%d", i + 1);
    months[i + 1] = {monthText[i], MONTHS[i]};
  }
  retro_core_option_value* days = definition(KEY_BIRTH_DAY).values;
  days[0] = {KEEP, "Keep"};
  for (int i = 0; i < 31; ++i) {
    std::snprintf(dayText[i], sizeof dayText[i], "%d", i + 1);
    days[i + 1] = {dayText[i], nullptr};
  }
}

// Null both when the front end refuses the query and when it has no value for the key; is() and
// number_of() accept null, so callers need no check.
const char* value_of(retro_environment_t environment, const char* key) {
  retro_variable variable = {key, nullptr};
  if (!environment(RETRO_ENVIRONMENT_GET_VARIABLE, &variable)) return nullptr;
  return variable.value;
}

// A null value matches nothing, which leaves the default in place.
bool is(const char* value, const char* expected) { return value && std::strcmp(value, expected) == 0; }

// A number in [low, high], or 0 for "keep" and anything else.
int number_of(const char* value, int low, int high) {
  if (!value) return 0;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  // "keep" leaves end at the start and "12x" leaves it on the x, so both give 0. A number too
  // large for long is clamped by strtol and then fails the range test. Zero can stand for "none"
  // because the callers' lower bounds are 1 or more.
  return end != value && *end == '\0' && n >= low && n <= high ? static_cast<int>(n) : 0;
}

// Front ends without the v2 API take "Description; default|other|..." per key.
bool announce_as_variables(retro_environment_t environment) {
  // Static, since the variables point into these strings after the loop has moved on. The count
  // includes the table's null row, which leaves a slot for the closing null pair.
  static std::string texts[std::size(definitions)];
  static retro_variable variables[std::size(definitions)];
  size_t n = 0;
  for (const retro_core_option_v2_definition& d : definitions) {
    // Stops before the null row, whose description cannot be made into a string.
    if (!d.key) break;
    std::string& text = texts[n];
    // The first value listed is the default in this format, so it goes in front and the loop skips
    // it: "LCD ghosting; disabled|enabled".
    text = std::string(d.desc) + "; " + d.default_value;
    for (const retro_core_option_value* v = d.values; v->value; ++v)
      if (std::strcmp(v->value, d.default_value) != 0) text += std::string("|") + v->value;
    // The pointer is taken only once the text is complete, as appending may move the string's
    // buffer.
    variables[n++] = {d.key, text.c_str()};
  }
  variables[n] = {nullptr, nullptr};
  return environment(RETRO_ENVIRONMENT_SET_VARIABLES, variables);
}

}  // namespace

bool core_options_announce(retro_environment_t environment) {
  fill_birthday_values();
  unsigned version = 0;
  // The version stays 0 when the front end does not know the query, which leads to the plain
  // variables.
  if (environment(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version) && version >= 2) {
    retro_core_options_v2 options = {nullptr, definitions};
    if (environment(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2, &options)) return true;
  }
  return announce_as_variables(environment);
}

// Starts from the defaults in CoreSettings, so "white", "auto" and any unknown text need no branch
// of their own.
CoreSettings core_options_read(retro_environment_t environment) {
  CoreSettings s;
  const char* scheme = value_of(environment, KEY_SCHEME);
  if (is(scheme, "amber")) s.scheme = kest::MonoScheme::Amber;
  if (is(scheme, "green")) s.scheme = kest::MonoScheme::Green;
  if (is(scheme, "blue")) s.scheme = kest::MonoScheme::Blue;
  const char* rotation = value_of(environment, KEY_ROTATION);
  if (is(rotation, "horizontal")) s.rotation = Rotation::Horizontal;
  if (is(rotation, "vertical")) s.rotation = Rotation::Vertical;
  s.ghosting = is(value_of(environment, KEY_GHOSTING), "enabled");
  s.ownerFromUserName = is(value_of(environment, KEY_OWNER_NAME), "username");
  // The same bounds as the offered list. Each part of the birthday is read on its own, so one can
  // be 0 while the others are set.
  s.birthYear = number_of(value_of(environment, KEY_BIRTH_YEAR), FIRST_BIRTH_YEAR, LAST_BIRTH_YEAR);
  s.birthMonth = number_of(value_of(environment, KEY_BIRTH_MONTH), 1, 12);
  s.birthDay = number_of(value_of(environment, KEY_BIRTH_DAY), 1, 31);
  return s;
}
