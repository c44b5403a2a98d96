// The table viewer's building and drawing rules, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/viewer_layout.h"

namespace {

struct LayoutCase {
  const char* name;
  ViewerInputs in;
  // expected
  int visible_rows, window_height, first_width, window_width;
  int grid_left, grid_width, grid_height;
  bool h_scroll, v_scroll;
  int top_row, button_ende_left;
};

const LayoutCase layout_cases[] = {
    // Three rows of one 50-character column: the 100 extra pixels of a short list.
    {"three_rows", {1280, 1040, 3, {50}, 1}, 4, 284, 790, 790, 193, 404, 88, false, false, 0, 176},
    // Five rows: six visible rows need no extra height.
    {"five_rows", {1280, 1040, 5, {50}, 1}, 6, 226, 790, 790, 193, 404, 130, false, false, 0, 176},
    // 40 + 60 characters: 808 pixels of columns take the whole work area first, then the window
    // shrinks to the grid.
    {"wide_columns", {1280, 1040, 3, {40, 60}, 1}, 4, 284, 1280, 842, 2, 808, 88, false, false, 0, 176},
    // More rows than fit: vertical scroll bar, the view starts near the end for a late row.
    {"scrolled_near_end", {1280, 1040, 100, {50}, 90}, 44, 1024, 790, 790, 183, 424, 928, false, true, 59, 176},
    {"scrolled_early_row", {1280, 1040, 100, {50}, 10}, 44, 1024, 790, 790, 183, 424, 928, false, true, 10, 176},
    // Wide grid that scrolls vertically: the buttons move with the grid.
    {"wide_scrolling", {1280, 1040, 100, {40, 60}, 1}, 44, 1024, 1280, 862, 2, 828, 928, false, true, 1, 198},
    // Too wide and too long for a small work area: both scroll bars, a row less of height.
    {"both_scroll_bars", {800, 600, 100, {40, 60}, 1}, 23, 583, 800, 800, 2, 780, 462, true, true, 1, 176},
    // Too wide but all rows fit: the horizontal scroll bar gets a row of room.
    {"wide_rows_fit", {800, 600, 3, {40, 60}, 1}, 4, 284, 800, 800, 2, 780, 109, true, false, 0, 176},
};

class ViewerLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ViewerLayoutTest, FollowsTheBuildingRules) {
  const LayoutCase& c = GetParam();
  const ViewerLayout l = build_viewer_layout(c.in);
  EXPECT_EQ(l.visible_rows, c.visible_rows);
  EXPECT_EQ(l.window_height, c.window_height);
  EXPECT_EQ(l.first_width, c.first_width);
  EXPECT_EQ(l.window_width, c.window_width);
  EXPECT_EQ(l.grid_left, c.grid_left);
  EXPECT_EQ(l.grid_width, c.grid_width);
  EXPECT_EQ(l.grid_height, c.grid_height);
  EXPECT_EQ(l.horizontal_scroll, c.h_scroll);
  EXPECT_EQ(l.vertical_scroll, c.v_scroll);
  EXPECT_EQ(l.top_row, c.top_row);
  EXPECT_EQ(l.button_ende_left, c.button_ende_left);
  EXPECT_EQ(l.button_druck_left, c.button_ende_left + 152);
  EXPECT_EQ(l.button_hilfe_left, c.button_ende_left + 304);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerLayoutTest, testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ViewerLayout, ColumnsAreEightPixelsACharacterAndFour) {
  const ViewerLayout l = build_viewer_layout({1280, 1040, 3, {40, 60, 1}, 1});
  EXPECT_EQ(l.column_pixels, (std::vector<int>{324, 484, 12}));
  EXPECT_EQ(l.total_width, 820);
}

TEST(ViewerLayout, FittingTheGridToItsLastColumn) {
  struct Case { int width, right, rows, visible, expected; };
  const Case cases[] = {
      {404, 400, 4, 4, 400},    // narrow grid takes the column's edge
      {424, 404, 101, 44, 424}, // and room for the vertical scroll bar when rows scroll
      {779, 700, 4, 4, 779},    // a wide grid stays
      {900, 700, 101, 44, 900},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitted_grid_width(c.width, c.right, c.rows, c.visible), c.expected)
        << c.width << " " << c.right;
}

const std::vector<int> two_columns{5, 6};      // separator at 6, line width 12
const std::vector<int> separators{6, 0};

TEST(ViewerTexts, HeaderLosesOnlyTheFirstTildeAndSeparator) {
  const auto cells = header_cells("~A~BC\xB3X\xB3YZ", {5, 6}, separators);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(cells[0], "      A~BC");
  EXPECT_EQ(cells[1], "X\xB3YZ");  // shorter: the text ends early
}

TEST(ViewerTexts, RowLosesFirstTildeAndEverySeparator) {
  const auto cells = row_cells(7, "~A~BC\xB3X\xB3YZ  ", false, two_columns, separators);
  EXPECT_EQ(cells[0], "    7 A~BC");
  EXPECT_EQ(cells[1], "X YZ  ");
  const auto kept = row_cells(12, "~ABCD", true, two_columns, separators);
  EXPECT_EQ(kept[0], "   12~ABCD");
}

TEST(ViewerTexts, RecordBehindAGridRow) {
  struct Case { const char* column0; int record; };
  const Case cases[] = {{"    1Text", 0}, {"   12", 11}, {"99999abc", 99998}, {"  300   ", 299}};
  for (const Case& c : cases) EXPECT_EQ(record_of_row(c.column0), c.record) << c.column0;
  // The number found again from the texts the rows are built with.
  EXPECT_EQ(record_of_row(row_cells(4321, "x", false, {3}, {0})[0]), 4320);
}

struct LookCase {
  const char* font;
  const char* back;
  bool pick, selected;
  int text_rgb, back_rgb;
};

TEST(ViewerLook, ColoursByCodeAndSelection) {
  const LookCase cases[] = {
      {"1", "4", true, false, 0x000000, 0xFFFFFF},
      {"2", "6", true, false, 0x000080, 0xFFFF00},
      {"3", "3", true, false, 0xFF0000, 0xFF0000},
      {"5", "1", true, false, 0xFFFFFF, 0x000000},
      {"8", "7", true, false, 0x800000, 0xA6CAF0},
      {"9", "9", true, false, 0x008000, 0x008000},
      {"4", "2", true, false, -1, 0xFFFFFF},      // codes without a colour of their kind
      {"x", "", true, false, -1, 0xFFFFFF},
      // A chosen row in choice mode keeps the highlight, except that red text stays red.
      {"1", "6", true, true, -1, -1},
      {"3", "6", true, true, 0xFF0000, -1},
      // Outside choice mode a selected cell is drawn like any other.
      {"2", "6", false, true, 0x000080, 0xFFFF00},
  };
  for (const LookCase& c : cases) {
    const TableCellLook look = data_cell_look("    1Text", 1, {c.font, c.back, false, false}, c.pick, c.selected);
    EXPECT_EQ(look.text_rgb, c.text_rgb) << c.font << c.back << c.pick << c.selected;
    EXPECT_EQ(look.back_rgb, c.back_rgb) << c.font << c.back << c.pick << c.selected;
  }
}

TEST(ViewerLook, StruckOutDropsItalic) {
  struct Case { bool italic, struck, want_italic, want_struck; };
  const Case cases[] = {{true, true, false, true}, {true, false, true, false},
                        {false, true, false, true}, {false, false, false, false}};
  for (const Case& c : cases) {
    const TableCellLook look = data_cell_look("x", 1, {"1", "4", c.italic, c.struck}, true, false);
    EXPECT_EQ(look.italic, c.want_italic);
    EXPECT_EQ(look.struck_out, c.want_struck);
  }
}

TEST(ViewerLook, ColumnZeroHidesTheRowNumber) {
  EXPECT_EQ(data_cell_look("   17Name", 0, {"1", "4", false, false}, true, false).text, "Name");
  EXPECT_EQ(data_cell_look("   17Name", 1, {"1", "4", false, false}, true, false).text, "   17Name");
  EXPECT_EQ(header_cell_look("     Kopf", 0).text, "Kopf");
  EXPECT_EQ(header_cell_look("     Kopf", 0).back_rgb, -1);
}

}  // namespace
