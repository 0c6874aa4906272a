// The table and matrix numbers are written without printf; these tests hold them to what
// snprintf writes in the "C" locale for the same formats, column by column.
#include "orvane/Output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

std::string printfText(const char* format, double value) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// One table line as snprintf writes it.
std::string printfRow(long long n, long long chunk, double t0, long long points, double f, double a, double p,
                      double s) {
  char head[128];
  std::snprintf(head, sizeof head, "% 5lld | % 5lld | ", n, chunk);
  char tail[32];
  std::snprintf(tail, sizeof tail, " | % 6lld", points);
  return head + printfText("% 14.4f", t0) + tail + " | " + printfText("% 011.9f", f) + " | " +
         printfText("%  13.8f", a) + " | " + printfText("% 011.9f", p) + " | " + printfText("% 011.9f", s) +
         " | " + printfText("% 12.7f", 1.0 / f) + " | " + printfText("% 12.7f", f * 1296) + " | " +
         printfText("% 12.7f", (p * 180) / std::numbers::pi) + "\n";
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OutputFormatting, TableLinesMatchPrintfForSpecialValues) {
  struct Row {
    const char* why;
    double f, a, p, s;
  };
  const Row rows[] = {
      {"constant term", 0.0, 49.75, 0.0, 0.0},
      {"negative zero everywhere", -0.0, -0.0, -0.0, -0.0},
      {"NaN of a failed projection", kNaN, kNaN, kNaN, kNaN},
      {"negative NaN", -kNaN, -kNaN, -kNaN, -kNaN},
      {"infinities", kInf, -kInf, kInf, -kInf},
      {"huge values: 1e300 has 301 integer digits", 1e300, -1e300, 1e300, 1e-300},
      {"last digit rounds up and carries", 0.9999999995, 99.999999995, -0.9999999995, 9.9999999995},
      {"halfway in decimal but not in binary", 0.0000000005, 0.000000005, 2.5e-10, 1.0000000005},
      {"a typical line", 0.089695157, 28.48599975, 1.062352473, 0.636524658},
  };
  std::vector<double> f, a, p, s;
  for (const Row& r : rows) {
    f.push_back(r.f);
    a.push_back(r.a);
    p.push_back(r.p);
    s.push_back(r.s);
  }
  // The chunk index and the point count also take widths beyond their fields and the ends of
  // their range.
  struct Start {
    std::int64_t chunk;
    double t0;
    std::int64_t points;
  };
  const Start starts[] = {
      {0, 1700.0, 123456},
      {7, -0.0, 0},
      {123456, -12345.67895, 1234567},
      {std::numeric_limits<std::int64_t>::max(), 1e20, std::numeric_limits<std::int64_t>::min()},
      {-3, kNaN, -42},
  };
  for (const Start& start : starts) {
    const double t0 = start.t0;
    const std::string text = orvane::frequencyTableText(start.chunk, t0, start.points, {f, a, p, s}, false);
    // Skip the rule and the header.
    std::size_t at = text.find('\n', text.find('\n') + 1) + 1;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
      SCOPED_TRACE(std::string(rows[n].why) + ", chunk " + std::to_string(start.chunk) + ", t0 " +
                   printfText("%g", t0));
      const std::size_t end = text.find('\n', at) + 1;
      EXPECT_EQ(text.substr(at, end - at), printfRow(static_cast<long long>(n), start.chunk, t0, start.points,
                                                     rows[n].f, rows[n].a, rows[n].p, rows[n].s));
      at = end;
    }
  }
}

TEST(OutputFormatting, RatioCellsMatchPrintf) {
  // Ratios of 1/3 and 3 (rounding), a NaN frequency (NaN ratios) and a negative one.
  const std::vector<double> f{0.0, 0.1, 0.3, -0.2, kNaN};
  const std::vector<double> one(f.size(), 1.0);
  const std::string text = orvane::ratioMatrixText({f, one, one, one}, {}, false);
  for (const double v : {0.1 / 0.3, 0.3 / 0.1, -0.2 / 0.1, 0.1 / -0.2, kNaN}) {
    SCOPED_TRACE(v);
    EXPECT_NE(text.find(" | " + printfText("%8.3f", v)), std::string::npos);
  }
  // Column labels "% 8lld" after "    # | ", row labels "% 5lld" at the start of a line.
  EXPECT_NE(text.find("    # |        3 |        1 |        2 |        4\n"), std::string::npos);
  EXPECT_NE(text.find("\n    3 | "), std::string::npos);
}

}  // namespace
