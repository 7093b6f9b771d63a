// Standard sizes of paper, photos and business cards, in centimetres and in inches. The inch tables have
// their own rounding. Most sizes are portrait; business cards and a few American ones are landscape.

#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace kiv {

// In the unit of its table. Sizes are floats throughout, so that each compares equal to its own row.
struct TPaperSize {
  // Not a key: B5 is 17.6 by 25 in PAPER_B_CM but 18.2 by 25.7 in PAPER_JIS_CM, so keep track of
  // the table as well.
  std::string_view Name;  // Borrowed; empty for most photo sizes.
  float Width = 0;
  float Height = 0;

  // Compares the name too, and the floats exactly: Width == 21.6 is false for a row holding 21.6f,
  // because the double is a different number.
  bool operator==(const TPaperSize&) const = default;
};

using TPaperSizes = std::vector<TPaperSize>;
using TPaperTable = std::span<const TPaperSize>;

TPaperSizes Sizes_InchToCm(TPaperTable table);
// 21 cm divided by 2.54 is about 8.268, while PAPER_A_INCH holds 8.269, so a converted row need
// not equal its counterpart in the inch table.
TPaperSizes Sizes_CmToInch(TPaperTable table);

// A small size that holds `width` by `height` without turning, or an empty one if there is none. The rows are
// tried in order, and one that fits replaces the choice so far unless it is wider or higher than that.
TPaperSize GetPaperSize(float width, float height, std::span<const TPaperTable> tables);

// Takes the tables in braces, all in the unit of `width` and `height`. Their order can decide the
// result: 20 by 27 cm gives A4 from PAPER_A_CM then PAPER_US_CM, but Letter the other way round,
// since each is larger than the other in one direction.
inline TPaperSize GetPaperSize(float width, float height, std::initializer_list<TPaperTable> tables) {
  // The span selects the overload above; passing the list itself would call this function again
  // without end. The list's array outlives the call, which is long enough, as the result is a
  // value.
  return GetPaperSize(width, height, std::span(tables));
}

// From A1 on, the height is the width of the row before, and the width is half the height before,
// cut to whole millimetres: A5 is 14.8 wide, from 29.7 / 2 = 14.85.
inline constexpr TPaperSize PAPER_A_CM[] = {
    {"A0", 84.1f, 118.9f}, {"A1", 59.4f, 84.1f}, {"A2", 42, 59.4f},    {"A3", 29.7f, 42},
    {"A4", 21, 29.7f},     {"A5", 14.8f, 21},    {"A6", 10.5f, 14.8f}, {"A7", 7.4f, 10.5f},
    {"A8", 5.2f, 7.4f},    {"A9", 3.7f, 5.2f},   {"A10", 2.6f, 3.7f},
};
// Each value lies slightly above the exact quotient (29.7 / 2.54 is about 11.693, the row has
// 11.694), so an exactly converted A size still fits its own row.
inline constexpr TPaperSize PAPER_A_INCH[] = {
    {"A0", 33.111f, 46.812f}, {"A1", 23.387f, 33.111f}, {"A2", 16.536f, 23.387f}, {"A3", 11.694f, 16.536f},
    {"A4", 8.269f, 11.694f},  {"A5", 5.828f, 8.269f},   {"A6", 4.135f, 5.828f},   {"A7", 2.914f, 4.135f},
    {"A8", 2.048f, 2.914f},   {"A9", 1.458f, 2.048f},   {"A10", 1.025f, 1.458f},
};

inline constexpr TPaperSize PAPER_B_CM[] = {
    {"B0", 100, 141.4f}, {"B1", 70.7f, 100}, {"B2", 50, 70.7f},    {"B3", 35.3f, 50},
    {"B4", 25, 35.3f},   {"B5", 17.6f, 25},  {"B6", 12.5f, 17.6f}, {"B7", 8.8f, 12.5f},
    {"B8", 6.2f, 8.8f},  {"B9", 4.4f, 6.2f}, {"B10", 3.1f, 4.4f},
};
inline constexpr TPaperSize PAPER_B_INCH[] = {
    {"B0", 39.371f, 55.67f}, {"B1", 27.836f, 39.371f}, {"B2", 19.686f, 27.836f}, {"B3", 13.899f, 19.686f},
    {"B4", 9.844f, 13.899f}, {"B5", 6.93f, 9.844f},    {"B6", 4.922f, 6.93f},    {"B7", 3.466f, 4.922f},
    {"B8", 2.442f, 3.466f},  {"B9", 1.733f, 2.442f},   {"B10", 1.221f, 1.733f},
};

inline constexpr TPaperSize PAPER_C_CM[] = {
    {"C0", 91.7f, 129.7f}, {"C1", 64.8f, 91.7f}, {"C2", 45.8f, 64.8f}, {"C3", 32.4f, 45.8f},
    {"C4", 22.9f, 32.4f},  {"C5", 16.2f, 22.9f}, {"C6", 11.4f, 16.2f}, {"C7", 8.1f, 11.4f},
    {"C8", 5.7f, 8.1f},    {"C9", 4, 5.7f},      {"C10", 2.8f, 4},
};
inline constexpr TPaperSize PAPER_C_INCH[] = {
    {"C0", 36.103f, 51.064f}, {"C1", 25.513f, 36.103f}, {"C2", 18.032f, 25.513f}, {"C3", 12.757f, 18.032f},
    {"C4", 9.017f, 12.757f},  {"C5", 6.379f, 9.017f},   {"C6", 4.489f, 6.379f},   {"C7", 3.19f, 4.489f},
    {"C8", 2.245f, 3.19f},    {"C9", 1.576f, 2.245f},   {"C10", 1.103f, 1.576f},
};

// Continues PAPER_A_CM upwards: 2A0 is as wide as A0 is high, 118.9. The rows run from small to
// large, yet a search keeps 2A0 if it fits, because 4A0 is wider.
inline constexpr TPaperSize PAPER_DIN_476_CM[] = {
    {"2A0", 118.9f, 168.2f},
    {"4A0", 168.2f, 237.8f},
};
inline constexpr TPaperSize PAPER_DIN_476_INCH[] = {
    {"2A0", 46.812f, 66.221f},
    {"4A0", 66.221f, 93.623f},
};

// Larger than the PAPER_B_CM rows of the same names. Searching both tables for 18 by 25 gives this
// B5, as the other is only 17.6 wide.
inline constexpr TPaperSize PAPER_JIS_CM[] = {
    {"B0", 103, 145.6f},  {"B1", 72.8f, 103},   {"B2", 51.5f, 72.8f}, {"B3", 36.4f, 51.5f},
    {"B4", 25.7f, 36.4f}, {"B5", 18.2f, 25.7f}, {"B6", 12.8f, 18.2f}, {"B7", 9.1f, 12.8f},
    {"B8", 6.4f, 9.1f},   {"B9", 4.5f, 6.4f},   {"B10", 3.2f, 4.5f},  {"B11", 2.2f, 3.2f},
    {"B12", 1.6f, 2.2f},
};
inline constexpr TPaperSize PAPER_JIS_INCH[] = {
    {"B0", 40.552f, 57.324f}, {"B1", 28.662f, 40.552f}, {"B2", 20.277f, 28.662f}, {"B3", 14.332f, 20.277f},
    {"B4", 10.119f, 14.332f}, {"B5", 7.166f, 10.119f},  {"B6", 5.04f, 7.166f},    {"B7", 3.584f, 5.04f},
    {"B8", 2.521f, 3.584f},   {"B9", 1.773f, 2.521f},   {"B10", 1.261f, 1.773f},  {"B11", 0.867f, 1.261f},
    {"B12", 0.631f, 0.867f},
};

inline constexpr TPaperSize PAPER_SHIROKU_BAN_CM[] = {
    {"B4", 26.4f, 37.9f},
    {"B5", 18.9f, 26.2f},
    {"B6", 12.7f, 18.8f},
};
inline constexpr TPaperSize PAPER_SHIROKU_BAN_INCH[] = {
    {"B4", 10.395f, 14.922f},
    {"B5", 7.442f, 10.316f},
    {"B6", 5.001f, 7.403f},
};

inline constexpr TPaperSize PAPER_KIKU_CM[] = {
    {"B4", 22.7f, 30.6f},
    {"B5", 15.1f, 22.7f},
};
inline constexpr TPaperSize PAPER_KIKU_INCH[] = {
    {"B4", 8.938f, 12.048f},
    {"B5", 5.946f, 8.938f},
};

// Half Letter and Statement are one sheet in two positions, and both rows matter because a search
// does not turn: 21 by 13 gives Half Letter, 13 by 21 gives Statement.
inline constexpr TPaperSize PAPER_US_CM[] = {
    {"Half Letter", 21.6f, 14},  {"Letter", 21.6f, 27.9f},  {"Government Legal", 21.6f, 33},
    {"Executive", 18.4f, 26.7f}, {"Statement", 14, 21.6f},  {"Legal", 21.6f, 35.6f},
    {"Ledger", 43.2f, 27.9f},    {"Tabloid", 27.9f, 43.2f}, {"Junior Legal", 20.3f, 12.7f},
};
inline constexpr TPaperSize PAPER_US_INCH[] = {
    {"Half Letter", 8.5f, 5.5f}, {"Letter", 8.5f, 11},      {"Government Legal", 8.5f, 13},
    {"Executive", 7.25f, 10.5f}, {"Statement", 5.5f, 8.5f}, {"Legal", 8.5f, 14},
    {"Ledger", 17, 11},          {"Tabloid", 11, 17},       {"Junior Legal", 8, 5},
};

// B alone lies on its side, so a search for 27 by 43 passes it over for C, although a turned B
// would hold that.
inline constexpr TPaperSize PAPER_ANSI_CM[] = {
    {"A", 21.6f, 27.9f}, {"B", 43.2f, 27.9f}, {"C", 43.2f, 55.9f}, {"D", 55.9f, 86.4f}, {"E", 86.4f, 111.8f},
};
inline constexpr TPaperSize PAPER_ANSI_INCH[] = {
    {"A", 8.5f, 11}, {"B", 17, 11}, {"C", 17, 22}, {"D", 22, 34}, {"E", 34, 44},
};

inline constexpr TPaperSize PHOTO_CM[] = {
    {"EU Pass", 3, 4}, {"Card ID", 3.5f, 4.5f},
    {"", 7, 10},       {"", 9, 12},
    {"", 9, 13},       {"", 10, 10},
    {"", 10, 13},      {"", 10, 15},
    {"", 12, 18},      {"", 13, 13},
    {"", 13, 17},      {"", 13, 18},
    {"", 13, 19},      {"", 15, 15},
    {"", 15, 20},      {"", 15, 21},
    {"", 20, 20},      {"", 20, 24},
    {"", 20, 25},      {"", 20, 30},
    {"", 30, 30},      {"", 30, 40},
    {"", 30, 45},      {"", 40, 40},
    {"", 40, 50},      {"", 40, 60},
};
// The rows follow the order of PHOTO_CM, so unnamed sizes pair up by position; change both tables
// together.
inline constexpr TPaperSize PHOTO_INCH[] = {
    {"EU Pass", 1.182f, 1.575f}, {"Card ID", 1.378f, 1.772f}, {"", 2.756f, 3.938f},   {"", 3.544f, 4.725f},
    {"", 3.544f, 5.119f},        {"", 3.938f, 3.938f},        {"", 3.938f, 5.119f},   {"", 3.938f, 5.91f},
    {"", 4.725f, 7.087f},        {"", 5.119f, 5.119f},        {"", 5.119f, 6.693f},   {"", 5.119f, 7.087f},
    {"", 5.119f, 7.481f},        {"", 5.91f, 5.91f},          {"", 5.91f, 7.875f},    {"", 5.91f, 8.268f},
    {"", 7.875f, 7.875f},        {"", 7.875f, 9.449f},        {"", 7.875f, 9.843f},   {"", 7.875f, 11.812f},
    {"", 11.812f, 11.812f},      {"", 11.812f, 15.749f},      {"", 11.812f, 17.717f}, {"", 15.749f, 15.749f},
    {"", 15.749f, 19.686f},      {"", 15.749f, 23.623f},
};

// These rows all lie on their side: 8.5 by 5 gives West Europe, but 5 by 8.5 finds nothing here,
// since no row is higher than 6.2.
inline constexpr TPaperSize PAPER_BUSINESS_CARD_CM[] = {
    {"A8", 7.4f, 5.2f},
    {"B8", 8.8f, 6.2f},
    {"West Europe", 8.5f, 5.5f},
    {"International", 8.6f, 5.4f},
    {"North America", 8.9f, 5.1f},
    {"East Europe,Asia", 9, 5},
    {"East Asia", 9, 5.4f},
    {"Oceania", 9, 5.5f},
    {"Japan", 9.1f, 5.5f},
};
inline constexpr TPaperSize PAPER_BUSINESS_CARD_INCH[] = {
    {"A8", 2.914f, 2.048f},          {"B8", 3.466f, 2.442f},
    {"West Europe", 3.347f, 2.166f}, {"International", 3.387f, 2.127f},
    {"North America", 3.5f, 2},      {"East Europe,Asia", 3.544f, 1.97f},
    {"East Asia", 3.544f, 2.127f},   {"Oceania", 3.544f, 2.166f},
    {"Japan", 3.584f, 2.166f},
};

}  // namespace kiv
