#include "kestrin/Output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using kestrin::TableColumns;

// One row whose every column holds the same value.
std::string rowOf(double abscissa, double value) {
  const double t[] = {abscissa};
  const double v[] = {value};
  std::string out;
  kestrin::appendTableRow(out, TableColumns{t, v, v, v, v, v, v}, 0);
  return out;
}

TEST(KestrinTable, FieldFormats) {
  struct Case {
    const char* why;
    double value;
    const char* abscissaField;  // "% 14.4f"
    const char* valueField;     // "% 011.9f"
  };
  const Case cases[] = {
      {"positive: a blank for the sign, filled with blanks", 1.5, "        1.5000", " 1.500000000"},
      {"negative: the minus sign takes the blank's place", -1.5, "       -1.5000", "-1.500000000"},
      {"wide abscissa", 1234567.25, "  1234567.2500", " 1234567.250000000"},
      {"below one", 0.25, "        0.2500", " 0.250000000"},
      {"negative below one", -0.25, "       -0.2500", "-0.250000000"},
      {"more integer digits than the width needs", 123.456, "      123.4560", " 123.456000000"},
      {"not a number", std::nan(""), "           nan", "        nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string expected = c.abscissaField;
    for (int i = 0; i < 6; ++i) expected += std::string("\t") + c.valueField;
    EXPECT_EQ(rowOf(c.value, c.value), expected + "\n");
  }
}

TEST(KestrinTable, FieldsAgreeWithPrintfOverTheWholeRange) {
  // The fields are made without printf; they must read exactly as its formats would.
  std::mt19937_64 random(11);
  std::vector<double> values = {0.0,
                                -0.0,
                                5e-10,
                                4.9999999999e-10,
                                1.00005,
                                2.5e-5,
                                0.5,
                                1e15,
                                -1e22,
                                1.7e308,
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::nan(""),
                                -std::nan("")};
  std::uniform_int_distribution<int> exponent(-14, 12);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  for (int i = 0; i < 20000; ++i) values.push_back(std::ldexp(mantissa(random), 3 * exponent(random)));
  for (double v : values) {
    char a[512], x[512];
    std::snprintf(a, sizeof a, "% 14.4f", v);
    std::snprintf(x, sizeof x, "% 011.9f", v);
    std::string expected = a;
    for (int k = 0; k < 6; ++k) expected += std::string("\t") + x;
    ASSERT_EQ(rowOf(v, v), expected + "\n") << std::hexfloat << v;
  }
}

TEST(KestrinTable, HeaderPlainAndBlue) {
  const std::string titles =
      "    time\t            x\t         filt\t         amp\t  instPhase\t    instFreq\t   unwrapped";
  EXPECT_EQ(kestrin::tableHeaderLine(false), titles + "\n");
  EXPECT_EQ(kestrin::tableHeaderLine(true), "\x1b[34m" + titles + "\x1b[0m\n");
}

// The table of n rows written whole against its rows one by one.
void checkWholeTable(std::size_t n) {
  std::vector<double> t(n), x(n), f(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i);
    x[i] = 0.001 * static_cast<double>(i);
    f[i] = -x[i];
  }
  f[n] = 7777777.25;
  const TableColumns columns{t, x, x, x, x, f, x};
  std::string expected = kestrin::tableHeaderLine(false);
  for (std::size_t i = 0; i < n; ++i) kestrin::appendTableRow(expected, columns, i);

  std::string written;
  int pieces = 0;
  kestrin::writeTable(columns, false, [&](std::string_view text) {
    written += text;
    ++pieces;
  });
  EXPECT_EQ(written, expected);
  EXPECT_EQ(pieces, 1 + static_cast<int>((n + 4095) / 4096));
  EXPECT_EQ(written.find("7777777.25"), std::string::npos);
}

TEST(KestrinTable, WholeTableIsHeaderAndOneLinePerSampleAcrossBlocks) {
  // More rows than one output block holds; instFreq carries one value more than the samples.
  // Blocks of rows are formatted on several threads, a window of blocks at a time: the rows of
  // many windows (with a short last one) must still come out in order.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{10000}, std::size_t{300001}}) {
    SCOPED_TRACE(n);
    checkWholeTable(n);
  }
}

}  // namespace
