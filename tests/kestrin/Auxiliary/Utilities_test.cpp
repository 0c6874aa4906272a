/*
 * Checks that kestrin::unzip splits pairs into a vector of firsts and a vector of seconds, each in
 * input order, gives two empty vectors for no pairs, and lets the pair's two types differ.
 */
#include "kestrin/Auxiliary/Utilities.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(Unzip, SplitsPairsIntoTwoArraysInOrder) {
  // The abscissas are out of order on purpose, so the result must follow the input order, not
  // sorted order.
  const std::vector<std::pair<double, double>> record = {{3.0, 30.0}, {1.0, 10.0}, {2.0, 20.0}};
  const auto [first, second] = kestrin::unzip(record);
  EXPECT_EQ(first, (std::vector<double>{3.0, 1.0, 2.0}));
  EXPECT_EQ(second, (std::vector<double>{30.0, 10.0, 20.0}));

  const auto [none1, none2] = kestrin::unzip(std::vector<std::pair<double, double>>{});
  EXPECT_TRUE(none1.empty());
  EXPECT_TRUE(none2.empty());

  // The two element types are independent.
  const auto [numbers, names] = kestrin::unzip(std::vector<std::pair<int, std::string>>{{1, "a"}, {2, "b"}});
  EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
