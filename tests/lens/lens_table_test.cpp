// SPDX-License-Identifier: GPL-2.0-or-later
// The lens table: the figures the lens was designed with, cell for cell.
#include "lens/lens_table.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <vector>

namespace {

int Cell(int a, int b) {
  return lens::GetLensTable()[a * lens::kLensSize + b];
}

class LensTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { lens::BuildLensTable(); }
};

TEST_F(LensTableTest, ValueCountsAndSum) {
  const std::vector<int> expected_counts = {1392, 298, 266, 240, 225, 207, 188, 159,
                                            137,  122, 94,  73,  71,  42,  47,  39};
  std::vector<int> counts(16, 0);
  for (uint8_t t : lens::GetLensTable()) {
    ASSERT_LT(t, 16);
    ++counts[t];
  }
  EXPECT_EQ(counts, expected_counts);
  EXPECT_EQ(std::accumulate(lens::GetLensTable().begin(), lens::GetLensTable().end(), 0), 12'304);
}

TEST_F(LensTableTest, NonZeroCellsOfEachRowFormTheStatedRun) {
  // Rows 0-4 and 56-59 are empty; elsewhere the non-zero cells lie within the
  // run of hit cells, which is wider than the non-zero run only in the middle.
  for (int b : {0, 1, 2, 3, 4, 56, 57, 58, 59})
    for (int a = 0; a < 60; ++a) EXPECT_EQ(Cell(a, b), 0) << a << "," << b;
  const std::map<int, std::pair<int, int>> runs = {
      {5, {25, 35}}, {6, {21, 39}},  {7, {18, 42}},  {8, {15, 45}},  {10, {11, 49}},
      {13, {8, 52}}, {16, {5, 55}},  {20, {3, 57}},  {21, {2, 58}},  {25, {1, 59}},
      {26, {0, 59}}, {34, {0, 59}},  {35, {1, 59}},  {38, {2, 58}},  {42, {4, 56}},
      {47, {8, 52}}, {50, {12, 48}}, {53, {17, 43}}, {54, {20, 40}}, {55, {25, 35}}};
  for (auto [b, run] : runs) {
    EXPECT_EQ(Cell(run.first, b) != 0, true) << "row " << b;
    EXPECT_EQ(Cell(run.second, b) != 0, true) << "row " << b;
    if (run.first > 0) {
      EXPECT_EQ(Cell(run.first - 1, b), 0) << "row " << b;
    }
    if (run.second < 59) {
      EXPECT_EQ(Cell(run.second + 1, b), 0) << "row " << b;
    }
  }
}

TEST_F(LensTableTest, MiddleRowAndColumn) {
  std::vector<int> row30, column30;
  for (int a = 0; a < 60; ++a) row30.push_back(Cell(a, 30));
  for (int b = 0; b < 60; ++b) column30.push_back(Cell(30, b));
  std::vector<int> expected_row = {12, 10, 9, 8, 7, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 1};
  expected_row.insert(expected_row.end(), 18, 0);
  for (int v : {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 9, 10, 12})
    expected_row.push_back(v);
  std::vector<int> expected_column = {0, 0, 0, 0, 0, 15, 12, 9, 7, 6, 5,
                                      5, 4, 4, 3, 3, 2,  2,  1, 1, 1, 1};
  expected_column.insert(expected_column.end(), 16, 0);
  for (int v : {1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 12, 14, 0, 0, 0, 0})
    expected_column.push_back(v);
  EXPECT_EQ(row30, expected_row);
  EXPECT_EQ(column30, expected_column);
}

TEST_F(LensTableTest, EdgesAndAsymmetry) {
  std::vector<int> left, right, top, bottom;
  for (int b = 26; b <= 34; ++b) left.push_back(Cell(0, b));
  for (int b = 22; b <= 37; ++b) right.push_back(Cell(59, b));
  for (int a = 25; a <= 35; ++a) top.push_back(Cell(a, 5));
  for (int a = 25; a <= 35; ++a) bottom.push_back(Cell(a, 55));
  EXPECT_EQ(left, (std::vector<int>{14, 13, 13, 12, 12, 12, 13, 13, 13}));
  EXPECT_EQ(right,
            (std::vector<int>{14, 14, 14, 14, 13, 13, 12, 12, 12, 12, 12, 12, 14, 14, 14, 14}));
  EXPECT_EQ(top, (std::vector<int>{13, 13, 12, 12, 12, 15, 15, 15, 15, 15, 15}));
  EXPECT_EQ(bottom, (std::vector<int>{14, 13, 13, 12, 12, 14, 15, 15, 15, 15, 15}));
  EXPECT_EQ(Cell(30, 5), 15);
  EXPECT_EQ(Cell(30, 30), 0);
}

TEST_F(LensTableTest, BuildingAgainGivesTheSameTable) {
  const lens::LensTable first = lens::GetLensTable();
  lens::BuildLensTable();
  EXPECT_EQ(lens::GetLensTable(), first);
}

// A PC without a coprocessor gets the same table from integers alone:
// every cell, including the ones no sample reaches (the fill is checked by
// starting both from a byte the table never holds).
TEST(LensTableInFixedPointTest, EqualsTheTableFromDoublesCellForCell) {
  lens::LensTable from_doubles, in_fixed_point;
  from_doubles.fill(0xEE);
  in_fixed_point.fill(0xEE);
  lens::LensTableFromDoubles(from_doubles);
  lens::LensTableInFixedPoint(in_fixed_point);
  for (int a = 0; a < lens::kLensSize; ++a)
    for (int b = 0; b < lens::kLensSize; ++b)
      EXPECT_EQ(in_fixed_point[a * lens::kLensSize + b], from_doubles[a * lens::kLensSize + b])
          << "cell " << a << "," << b;
}

}  // namespace
