/*
 * Exercises parseSeriesText, checkInputSettings, quotedFieldList and the block-wise reader through
 * table-driven cases. Each case feeds a text, a URL and an InputSettings, then compares the
 * returned time, data, cplxdata, deltaT, infoMessages and error with fixed expectations. Good
 * cases check the samples and the closing "read N lines" message. Bad cases compare the whole
 * error text, which names the URL, a 1-based line number counted after the header skip and after
 * dropped empty lines, and a shown form of the line. The last test reads the same inputs in one
 * piece and in blocks of several sizes and requires bit-identical results.
 */
#include "SeriesInput/SeriesInput.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "SeriesInput/MessageText.hpp"

namespace {

using seriesinput::InputSettings;
using seriesinput::OriginalLineForm;
using seriesinput::parseSeriesText;

// Every expected error below embeds this URL literally, so changing it means changing P and the
// literal file-level messages too.
const std::string kUrl = "file:///d/s.txt";
// Common start of every per-line error; each expected message appends the 1-based line number and
// the rest.
const std::string P = "ERROR: file file:///d/s.txt, line #";

// Default settings as the cases rely on them: tab separator, abscissa index 0 and ordinate index 1
// (shown as 1 and 2), no header skip, deltaT 1.0.
InputSettings settings() { return InputSettings{}; }

// One successful parse; why is shown by SCOPED_TRACE when a check fails, and time and data hold
// the expected abscissas and ordinates in order.
struct GoodCase {
  const char* why;
  std::string text;
  InputSettings settings;
  std::vector<double> time;
  std::vector<double> data;
};

TEST(SeriesInput, ReadsTheSeriesThroughSkipDropAndSplit) {
  InputSettings skip2 = settings();
  skip2.skipHeaderLines = 2;
  // skip3 and skip4 copy skip2, so only the header count differs between them.
  InputSettings skip3 = skip2;
  skip3.skipHeaderLines = 3;
  InputSettings skip4 = skip2;
  skip4.skipHeaderLines = 4;
  InputSettings comma = settings();
  comma.columnSeparator = ",";
  InputSettings cols31 = settings();
  // Column options are 0-based indices: 2 takes the third field as abscissa and 0 the first as
  // ordinate, so "10\tx\t1" gives time 1 and data 10.
  cols31.abscissaColumn = 2;
  cols31.ordinateColumn = 0;
  // In the CRLF cases CR and LF each end a piece, so the empty piece between them counts toward
  // skipHeaderLines. Skip 3 and skip 4 reach the same data line because any leftover empty piece
  // is dropped like other empty lines.
  const GoodCase cases[] = {
      {"plain tab-separated lines", "1\t10\n2\t20\n", settings(), {1, 2}, {10, 20}},
      {"LF header of two lines skipped; first data line is line 1",
       "t\tv\nunits\n1\t10\n2\t20",
       skip2,
       {1, 2},
       {10, 20}},
      {"CRLF: skip 3 drops both header lines (and one empty piece)",
       "t\tv\r\nu\r\n1\t10\r\n",
       skip3,
       {1},
       {10}},
      {"CRLF: skip 4 also works", "t\tv\r\nu\r\n1\t10\r\n", skip4, {1}, {10}},
      {"an empty line in the middle is dropped", "1\t10\n\n2\t20\n", settings(), {1, 2}, {10, 20}},
      {"runs of tabs count as one; outer tabs trimmed", "\t1\t\t10\t\n", settings(), {1}, {10}},
      {"comma separator, blanks trimmed from the fields", "1, 10\n2 ,20\n", comma, {1, 2}, {10, 20}},
      {"unicode blanks (NBSP, ideographic space) are trimmed",
       "\xC2\xA0"
       "1\t10\xE3\x80\x80\n",
       settings(),
       {1},
       {10}},
      {"every unicode line end separates",
       "1\t10\xE2\x80\xA8"
       "2\t20\xC2\x85"
       "3\t30\r4\t40\v5\t50\f6\t60",
       settings(),
       {1, 2, 3, 4, 5, 6},
       {10, 20, 30, 40, 50, 60}},
      {"exponent, leading plus and inf are numbers", "1e1\t+2\n3\tinf\n", settings(), {10, 3}, {2, INFINITY}},
      {"columns in any order", "10\tx\t1\n", cols31, {1}, {10}},
  };
  // Each case must parse without error, give no imaginary part, and end infoMessages with the
  // count of kept samples.
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    // The streamed *r.error is evaluated only when the assertion fails, that is only when an error
    // is present.
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.time, c.time);
    EXPECT_EQ(r.data, c.data);
    EXPECT_TRUE(r.cplxdata.empty());
    ASSERT_FALSE(r.infoMessages.empty());
    // The closing count equals time.size(), so with decimation it is the number of samples kept,
    // not the number of lines in the text.
    EXPECT_EQ(r.infoMessages.back(), "read " + std::to_string(c.time.size()) + " lines");
  }
}

// nan is accepted like inf; the check uses isnan because NaN never compares equal to itself.
TEST(SeriesInput, NanIsANumber) {
  const auto r = parseSeriesText("1\tnan\n", kUrl, settings());
  ASSERT_FALSE(r.error);
  EXPECT_TRUE(std::isnan(r.data[0]));
}

TEST(SeriesInput, DecimationKeepsEveryNthLineAndScalesDeltaT) {
  std::string text;
  // Ten lines with abscissas 0 to 9; decimation 3 keeps the 1st, 4th, 7th and 10th, giving 0, 3, 6
  // and 9.
  for (int i = 0; i < 10; ++i) text += std::to_string(i) + "\t" + std::to_string(i * 10) + "\n";
  InputSettings s = settings();
  s.decimate = 3;
  const auto r = parseSeriesText(text, kUrl, s);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.time, (std::vector<double>{0, 3, 6, 9}));
  // deltaT is multiplied by the decimation: the default 1.0 times 3 gives 3.0, announced before
  // the line count.
  EXPECT_EQ(r.deltaT, 3.0);
  ASSERT_EQ(r.infoMessages.size(), 2u);
  EXPECT_EQ(r.infoMessages[0], "Decimate option set to 3. Adjusting deltaT from 1.0 to 3.0");
  EXPECT_EQ(r.infoMessages[1], "read 4 lines");
}

TEST(SeriesInput, DecimationMessageComesEvenWithoutLines) {
  InputSettings s = settings();
  s.decimate = 2;
  s.deltaT = 0.5;
  // The decimation message appears even with no input: deltaT 0.5 times 2 gives 1.0, then "read 0
  // lines" follows.
  const auto r = parseSeriesText("", kUrl, s);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.deltaT, 1.0);
  EXPECT_EQ(r.infoMessages,
            (std::vector<std::string>{"Decimate option set to 2. Adjusting deltaT from 0.5 to 1.0",
                                      "read 0 lines"}));
}

// message is compared whole, so it holds the full error text, P included.
struct BadCase {
  const char* why;
  std::string text;
  InputSettings settings;
  std::string message;
};

// Builds complex-input settings from three 0-based column indices; error messages show each index
// plus one.
InputSettings complexColumns(std::int64_t a, std::int64_t o, std::int64_t c) {
  InputSettings s = settings();
  s.complex = true;
  s.abscissaColumn = a;
  s.ordinateColumn = o;
  s.ordinateComplexColumn = c;
  return s;
}

TEST(SeriesInput, LineErrorsNameTheFileTheLineAndTheContent) {
  InputSettings skip2 = settings();
  skip2.skipHeaderLines = 2;
  InputSettings column0 = settings();
  // Index -1 is refused even though the line has two fields; the message shows it as column 0.
  column0.abscissaColumn = -1;
  InputSettings ordinate4 = settings();
  // Index 3 asks for a fourth field, which a three-field line cannot supply.
  ordinate4.ordinateColumn = 3;
  const BadCase cases[] = {
      {"A: a line of blanks is not empty and has no fields", "1\t2\n   \n", settings(),
       P + "2 has less than 2 columns. Aborting.\n Original line = '   '"},
      {"A: the dropped empty line does not advance the numbering", "1\t2\n\n5\n", settings(),
       P + "2 has less than 2 columns. Aborting.\n Original line = '5'"},
      {"B: column option 0 gives index -1, shown as 0", "1\t2\n", column0,
       P + "1 does not contain columns for requested abscissa(0), and ordinate(2). Line has 2 columns. \n"
           " Original line = '1\t2'"},
      {"B: the original line is shown untrimmed", " 1\t2\tx \n", ordinate4,
       P + "1 does not contain columns for requested abscissa(1), and ordinate(4). Line has 3 columns. \n"
           " Original line = ' 1\t2\tx '"},
      {"C: complex, a column beyond the fields", "1\t2\n", complexColumns(0, 1, 2),
       P + "1 does not contain columns for requested abscissa(1), ordinate(2) and complex ordinate(3). Line "
           "has 2 "
           "columns. \n Original line = '1\t2'"},
      {"D: complex with columns 1, 2, 1 on two fields", "1\t2\n", complexColumns(0, 1, 0),
       P + "1 has less than 3 columns. Aborting"},
      {"E: decimal comma", "1\t2,5\n", settings(),
       P + "1 has column data that cannot be parsed as a number [1, 2,5]. Aborting"},
      {"E: CRLF with skip 2 makes the second header line kept line 1", "t\tv\r\nu\tw\r\n1\t10\r\n", skip2,
       P + "1 has column data that cannot be parsed as a number [u, w]. Aborting"},
      {"F: lists all three fields though the imaginary one was never converted", "1\tx\t3\n",
       complexColumns(0, 1, 2),
       P + "1 has column data that cannot be parsed as a number [1, x, 3]. Aborting"},
      {"escape sequences in a line are written out, not sent to the terminal", "1\x1b[2J\n", settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '1\\u{1B}[2J'"},
      {"escape sequences in fields likewise, also C1 controls", "1\t\x1b]0;x\x07\xC2\x9B\n", settings(),
       P + "1 has column data that cannot be parsed as a number [1, \\u{1B}]0;x\\u{07}\\u{9B}]. Aborting"},
      {"header skip beyond the pieces", "1\t2",
       [] {
         // An immediately invoked lambda builds these settings inside the aggregate initializer.
         InputSettings s = settings();
         // A single line with a header skip of 2 gives the file-level message instead of a
         // per-line one, and the text counts as 1 line.
         s.skipHeaderLines = 2;
         return s;
       }(),
       "ERROR: file file:///d/s.txt has 1 line, fewer than the 2 header lines to skip. Aborting"},
  };
  // Each case must set error; the samples read before it are not checked here.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, c.message);
  }
}

// checkInputSettings returns a message for unusable settings and nothing for usable ones, without
// any text being parsed.
TEST(SeriesInput, UnusableSettingsAreRefusedBeforeReading) {
  struct Case {
    const char* why;
    InputSettings s;
    const char* start;
  };
  InputSettings negativeSkip = settings();
  negativeSkip.skipHeaderLines = -1;
  InputSettings zeroDecimate = settings();
  zeroDecimate.decimate = 0;
  InputSettings twoChars = settings();
  // A literal backslash followed by t is two characters and is refused; the message then points to
  // a real tab.
  twoChars.columnSeparator = "\\t";
  InputSettings empty = settings();
  empty.columnSeparator = "";
  InputSettings multibyte = settings();
  multibyte.columnSeparator = "\xC2\xA7";  // one character of two bytes is fine
  const Case cases[] = {
      {"negative header count", negativeSkip,
       "ERROR: the number of header lines to skip must be 0 or more (given -1)"},
      {"decimation 0", zeroDecimate, "ERROR: the decimation must be 1 or more (given 0)"},
      {"backslash-t typed literally", twoChars,
       "ERROR: the column separator must be exactly one character, not '\\t'."},
      {"empty separator", empty, "ERROR: the column separator must be exactly one character, not ''."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const auto bad = seriesinput::checkInputSettings(c.s);
    ASSERT_TRUE(bad);
    // rfind(start, 0) == 0 checks only that the message begins with start, because further advice
    // follows it.
    EXPECT_EQ(bad->rfind(c.start, 0), 0u) << *bad;
  }
  // A single character of two bytes passes the check and splits "1", "2" so that the ordinate is
  // 2.
  EXPECT_FALSE(seriesinput::checkInputSettings(multibyte));
  const auto r = parseSeriesText(
      "1\xC2\xA7"
      "2\n",
      kUrl, multibyte);
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.data, (std::vector<double>{2}));
  EXPECT_NE(seriesinput::checkInputSettings(twoChars)->find("real tab"), std::string::npos);
  // A long value is cut as input lines are: 200 characters, the marker after the quote.
  InputSettings long300 = settings();
  // 300 bytes are cut to 200 characters, and the marker after the closing quote counts the 100
  // bytes left out.
  long300.columnSeparator = std::string(300, 'z');
  EXPECT_EQ(*seriesinput::checkInputSettings(long300),
            "ERROR: the column separator must be exactly one character, not '" + std::string(200, 'z') +
                "'... (100 more bytes). The default is a real tab character; to give one, type it or write "
                "$'\\t' in the shell. Aborting");
}

// Complex mode puts the third column (index 2) into cplxdata, beside the ordinate in data.
TEST(SeriesInput, ComplexInputFillsTheImaginaryPart) {
  const auto r = parseSeriesText("0\t1\t2\n1\t3\t4\n", kUrl, complexColumns(0, 1, 2));
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.data, (std::vector<double>{1, 3}));
  EXPECT_EQ(r.cplxdata, (std::vector<double>{2, 4}));
}

TEST(SeriesInput, KestrinFormsOfTheOriginalLineAndTheAbscissa) {
  InputSettings k = settings();
  // quotedFields shows the original line as a bracketed list of quoted fields, built from the
  // trimmed, split line.
  k.originalLine = OriginalLineForm::quotedFields;
  k.zeroAbscissaAsPositive = true;
  InputSettings ordinate4 = k;
  ordinate4.ordinateColumn = 3;
  const BadCase cases[] = {
      {"a single number", "1.5\n", k,
       P + "1 has less than 2 columns. Aborting.\n Original line = '[\"1.5\"]'"},
      {"a line of blanks has no fields", "  \n", k,
       P + "1 has less than 2 columns. Aborting.\n Original line = '[]'"},
      {"three fields listed", "1\t2\tx\n", ordinate4,
       P + "1 does not contain columns for requested abscissa(1), and ordinate(4). Line has 3 columns. \n"
           " Original line = '[\"1\", \"2\", \"x\"]'"},
      {"quotes, backslashes and controls are escaped", "a\"b'c\\\x1b\x7f\n", k,
       P + "1 has less than 2 columns. Aborting.\n Original line = '[\"a\\\"b\\'c\\\\\\u{1B}\\u{7F}\"]'"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, c.message);
  }
  // The explicit length 5 keeps the leading NUL, which a C string would end at; the NUL shows as
  // \0 and a tab inside a field as \t.
  EXPECT_EQ(seriesinput::quotedFieldList(std::string_view("\0,a\tb", 5), ","), "[\"\\0\", \"a\\tb\"]");

  // With zeroAbscissaAsPositive, -0.0 is read as +0.0.
  const auto zero = parseSeriesText("-0.0\t1\n", kUrl, k);
  ASSERT_FALSE(zero.error);
  EXPECT_FALSE(std::signbit(zero.time[0]));
  const auto plain = parseSeriesText("-0.0\t1\n", kUrl, settings());
  EXPECT_TRUE(std::signbit(plain.time[0]));  // orvane keeps the value as parsed

  InputSettings days = k;
  days.negativeDaysToKiloyears = true;
  // negativeDaysToKiloyears maps days d to -d/365250: -365250 gives 1.0, 730.5 gives -0.002, and 0
  // stays +0.0 instead of -0.0.
  const auto scaled = parseSeriesText("-365250\t1\n730.5\t2\n0\t3\n", kUrl, days);
  ASSERT_FALSE(scaled.error);
  EXPECT_EQ(scaled.time[0], 1.0);
  // EXPECT_DOUBLE_EQ because 730.5/365250 is not exact in binary.
  EXPECT_DOUBLE_EQ(scaled.time[1], -0.002);
  EXPECT_EQ(scaled.time[2], 0.0);
  EXPECT_FALSE(std::signbit(scaled.time[2]));
}

// Messages cut long lines and fields at 200 characters, not bytes, and add a marker counting the
// bytes left out.
TEST(SeriesInput, LongLinesAndFieldsAreCutInMessages) {
  const std::string x200(200, 'x');
  const std::string nul300(300, '\0');
  std::string nulShown;
  for (int i = 0; i < 200; ++i) nulShown += "\\u{00}";
  std::string e250;  // 250 two-byte characters
  // 250 two-byte characters: 200 are kept and the other 50 are counted as 100 bytes.
  for (int i = 0; i < 250; ++i) e250 += "\xC3\xA9";
  std::string e200;
  for (int i = 0; i < 200; ++i) e200 += "\xC3\xA9";
  InputSettings k = settings();
  k.originalLine = OriginalLineForm::quotedFields;
  InputSettings kOrdinate300 = k;
  kOrdinate300.ordinateColumn = 299;
  InputSettings ordinate300 = settings();
  // Index 299 (shown as 300) lies beyond every line here, which forces the column-range message.
  ordinate300.ordinateColumn = 299;
  // 150 fields "ab": the first 200 characters of the line ("ab" and 66 times "\tab") hold 67 of
  // them; 83 times "\tab" are left out.
  std::string ab150 = "ab";
  for (int i = 1; i < 150; ++i) ab150 += "\tab";
  // The line is 2 + 149 * 3 = 449 bytes; 200 are shown, so the marker counts 249.
  std::string ab67 = "[\"ab\"";
  for (int i = 1; i < 67; ++i) ab67 += ", \"ab\"";
  // 201 characters with its leading blanks, 199 trimmed.
  const std::string padded = "  " + std::string(197, 'p') + "\tq\n";
  // In the default form the line as read is cut, so leading blanks and separators count toward the
  // 200. In the quotedFields form the trimmed line is cut, and the marker follows the list's
  // closing quote. In a field list each field is cut on its own: "1" plus 200 x is 201 characters,
  // so one byte is left out.
  const BadCase cases[] = {
      {"A: exactly 200 characters are shown whole", x200 + "\n", settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '" + x200 + "'"},
      {"A: one more is cut, the marker after the quote counts the bytes left out", x200 + "yz\n", settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '" + x200 + "'... (2 more bytes)"},
      {"A: one byte left out is one byte", x200 + "y\n", settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '" + x200 + "'... (1 more byte)"},
      {"A: NUL bytes are escaped after the cut, not before", nul300, settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '" + nulShown + "'... (100 more bytes)"},
      {"A: characters, not bytes, are counted", e250, settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '" + e200 + "'... (100 more bytes)"},
      {"E: each field is cut on its own, the marker right after it", "1" + x200 + "\t2" + x200 + "\n",
       settings(),
       P + "1 has column data that cannot be parsed as a number [1" + x200.substr(1) +
           "... (1 more byte), 2" + x200.substr(1) + "... (1 more byte)]. Aborting"},
      {"kestrin A: a long field is cut, the marker after the list's quote", x200 + "yz\n", k,
       P + "1 has less than 2 columns. Aborting.\n Original line = '[\"" + x200 + "\"]'... (2 more bytes)"},
      {"kestrin B: the list holds the fields of the first 200 characters of the line", ab150 + "\n",
       kOrdinate300,
       P +
           "1 does not contain columns for requested abscissa(1), and ordinate(300). Line has 150 columns. \n"
           " Original line = '" +
           ab67 + "]'... (249 more bytes)"},
      {"orvane A: separators and blanks count as characters of the line",
       "  " + std::string(197, 'p') + "qrs\n", settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '  " + std::string(197, 'p') +
           "q'... (2 more bytes)"},
      {"orvane B: the line as read is cut, its leading blanks counted", padded, ordinate300,
       P +
           "1 does not contain columns for requested abscissa(1), and ordinate(300). Line has 2 columns. \n"
           " Original line = '  " +
           std::string(197, 'p') + "\t'... (1 more byte)"},
      {"kestrin B: the trimmed line is cut, and here shown whole", padded, kOrdinate300,
       P +
           "1 does not contain columns for requested abscissa(1), and ordinate(300). Line has 2 columns. \n"
           " Original line = '[\"" +
           std::string(197, 'p') + "\", \"q\"]'"},
  };
  // Every case must fail with exactly the expected message.
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, c.message);
  }
}

// Tests a line of 1000 fields, which is wider than any column asked for in most cases.
TEST(SeriesInput, WideLinesAreSplitOnlyAsFarAsNeeded) {
  std::string wide = "1\t2";
  // Fields hold 1 to 1000, so field index k holds k + 1.
  for (int i = 3; i <= 1000; ++i) wide += "\t" + std::to_string(i);
  InputSettings beyond = settings();
  beyond.ordinateColumn = 4999;
  InputSettings negative = settings();
  negative.abscissaColumn = -1;
  InputSettings last = settings();
  // Index 999 is the last field and must still be reached.
  last.ordinateColumn = 999;
  // The field count in the messages stays exact though the split usually stops early.
  const BadCase cases[] = {
      {"a column beyond the fields", wide + "\n", beyond,
       P + "1 does not contain columns for requested abscissa(1), and ordinate(5000). Line has 1000 "
           "columns."},
      {"a negative column", wide + "\n", negative,
       P + "1 does not contain columns for requested abscissa(0), and ordinate(2). Line has 1000 columns."},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_TRUE(r.error);
    // Only the start of the message is compared, because the rest quotes the long line.
    EXPECT_EQ(r.error->rfind(c.message, 0), 0u) << *r.error;
  }
  const auto r = parseSeriesText(wide + "\n", kUrl, last);
  ASSERT_FALSE(r.error) << *r.error;
  // The last field holds 1000.
  EXPECT_EQ(r.data, (std::vector<double>{1000}));
}

TEST(SeriesInput, FormatCharactersAreShownAndALeadingByteOrderMarkIsSkipped) {
  InputSettings k = settings();
  k.originalLine = OriginalLineForm::quotedFields;
  InputSettings skip1 = settings();
  skip1.skipHeaderLines = 1;
  const BadCase cases[] = {
      {"a zero-width space would make the list look valid", "0\xE2\x80\x8B\t1\n", settings(),
       P + "1 has column data that cannot be parsed as a number [0\\u{200B}, 1]. Aborting"},
      {"right-to-left override, word joiner, soft hyphen, a tag character",
       "\xE2\x80\xAE"
       "1\xE2\x81\xA0\xC2\xAD\xF3\xA0\x80\x81\n",
       settings(),
       P + "1 has less than 2 columns. Aborting.\n Original line = '\\u{202E}1\\u{2060}\\u{00AD}\\u{E0001}'"},
      {"kestrin's list too", "1\xE2\x80\x8F\n", k,
       P + "1 has less than 2 columns. Aborting.\n Original line = '[\"1\\u{200F}\"]'"},
      {"only one byte-order mark is skipped",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "1\t2\n",
       settings(), P + "1 has column data that cannot be parsed as a number [\\u{FEFF}1, 2]. Aborting"},
      {"a byte-order mark after the start is an ordinary character",
       "t\tv\n\xEF\xBB\xBF"
       "1\t2\n",
       skip1, P + "1 has column data that cannot be parsed as a number [\\u{FEFF}1, 2]. Aborting"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(*r.error, c.message);
  }
  // A leading byte-order mark is dropped both before data and before a skipped header line.
  const GoodCase good[] = {
      {"a byte-order mark at the start",
       "\xEF\xBB\xBF"
       "1\t10\n2\t20\n",
       settings(),
       {1, 2},
       {10, 20}},
      {"a byte-order mark before a header line", "\xEF\xBB\xBFt\tv\r\n1\t10\r\n", skip1, {1}, {10}},
  };
  for (const GoodCase& c : good) {
    SCOPED_TRACE(c.why);
    const auto r = parseSeriesText(c.text, kUrl, c.settings);
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.time, c.time);
    EXPECT_EQ(r.data, c.data);
  }
}

// The file-level skip message counts lines as a user would: a CR LF pair ends one line, a last
// line without an end counts, a lone byte-order mark is no line, and one line takes the singular.
TEST(SeriesInput, TheHeaderSkipMessageCountsLinesAsAUserDoes) {
  struct Case {
    const char* why;
    std::string text;
    std::int64_t skip;
    const char* lines;
  };
  std::string eleven;
  // Eleven lines, each ended by LF; a skip of 13 exceeds them.
  for (int i = 0; i < 11; ++i) eleven += std::to_string(i) + "\t1\n";
  const Case cases[] = {
      {"eleven lines, each with its line feed", eleven, 13, "11 lines"},
      {"the last line without a line feed", "1\t2\n3\t4", 3, "2 lines"},
      {"a carriage return with its line feed ends one line", "a\r\nb\r\n", 6, "2 lines"},
      {"a blank line is a line", "a\n\n", 4, "2 lines"},
      {"one line is one line", "a\n", 3, "1 line"},
      {"an empty file has no lines", "", 2, "0 lines"},
      {"a byte-order mark alone is no line", "\xEF\xBB\xBF", 2, "0 lines"},
      {"other line ends count too",
       "a\rb\xE2\x80\xA8"
       "c",
       4, "3 lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    InputSettings s = settings();
    s.skipHeaderLines = c.skip;
    const auto r = parseSeriesText(c.text, kUrl, s);
    ASSERT_TRUE(r.error);
    // The skip count is always printed as "header lines", while the line count takes the singular
    // for one.
    EXPECT_EQ(*r.error, "ERROR: file file:///d/s.txt has " + std::string(c.lines) + ", fewer than the " +
                            std::to_string(c.skip) + " header lines to skip. Aborting");
  }
}

// The lines after the header are read in blocks on several threads: the samples, the messages
// and the one error (that of the first bad line) must not depend on where the blocks are cut.
TEST(SeriesInput, ReadingInBlocksGivesWhatReadingInOnePieceGives) {
  // Forty rows "i\t(i*0.25)" form the base text for every case.
  std::string rows;
  for (int i = 0; i < 40; ++i) rows += std::to_string(i) + "\t" + std::to_string(i * 0.25) + "\n";
  // Every kind of line end, blank lines, padded fields, a line longer than the blocks.
  const std::size_t cut = rows.find('\n', 60) + 1;
  const std::string body = rows.substr(0, cut) + "\r\n\n\n7\t8\r9\t10\xC2\x85" +
                           "11\t12\xE2\x80\xA8 13 \t 14 \xE2\x80\xA9\t15\t16\t\n" + std::string(300, ' ') +
                           "17\t18\n" + rows.substr(cut) + "19\t20";
  // A byte-order mark and a CRLF header line come first, so a skip of 2 drops the header and the
  // empty piece after its CR.
  const std::string withHeader = "\xEF\xBB\xBF# header\r\n" + body;
  // Inserts bad before the row with 0-based index at, so the bad line becomes line at + 1.
  auto withError = [&](std::size_t at, const std::string& bad) {
    std::string text = rows;
    std::size_t pos = 0;
    // Advances pos past at line feeds; rows has 40 of them, so at up to 40 stays in range.
    for (std::size_t line = 0; line < at; ++line) pos = text.find('\n', pos) + 1;
    return text.insert(pos, bad);
  };
  InputSettings skip2 = settings();
  skip2.skipHeaderLines = 2;
  InputSettings every3 = settings();
  every3.decimate = 3;
  InputSettings skipAndEvery2 = skip2;
  skipAndEvery2.decimate = 2;
  InputSettings kestrinForm = every3;
  kestrinForm.originalLine = OriginalLineForm::quotedFields;
  kestrinForm.negativeDaysToKiloyears = true;
  kestrinForm.zeroAbscissaAsPositive = true;
  // The imaginary column is the ordinate column itself.
  InputSettings complex = complexColumns(0, 1, 1);
  struct Case {
    const char* why;
    std::string text;
    InputSettings settings;
  };
  const Case cases[] = {
      {"plain rows", rows, settings()},
      {"mixed line ends", body, settings()},
      {"a header that is not skipped", withHeader, settings()},
      {"header skipped", withHeader, skip2},
      {"every third line", body, every3},
      {"header skipped, every second line", withHeader, skipAndEvery2},
      {"kestrin's forms", body, kestrinForm},
      {"complex columns", body, complex},
      {"a bad first line", withError(0, "x\n"), settings()},
      {"a bad line in the middle", withError(17, "1\tx\n"), settings()},
      {"the first of several bad lines", withError(30, "q\n") + "1\n2\t\n", settings()},
      {"a bad last line without a line end", rows + "5\t6\t", every3},
      {"a bad line among decimated ones", withError(22, "1\n"), every3},
      {"a bad line that decimation drops", withError(22, "1\n"), skipAndEvery2},
      {"a bad line in kestrin's form", withError(25, "1\t2\t\xE2\x80\x83x\n"), kestrinForm},
      {"more header lines than lines", rows,
       [] {
         InputSettings s = settings();
         s.skipHeaderLines = 100;
         return s;
       }()},
  };
  // Compares doubles by their bit patterns, so NaN and the sign of zero count, which == on doubles
  // would miss.
  auto bits = [](const std::vector<double>& v) {
    std::vector<std::uint64_t> out(v.size());
    // Skipped for empty vectors, whose data() may be null.
    if (!v.empty()) std::memcpy(out.data(), v.data(), v.size() * sizeof(double));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Block size 0 reads the text in one piece and serves as the reference.
    const auto whole = seriesinput::detail::parseSeriesTextInBlocks(c.text, kUrl, c.settings, 0);
    // Small sizes cut inside multibyte line ends, CR LF pairs and the 300-blank line.
    for (const std::size_t blockBytes : {1, 2, 3, 7, 16, 50, 333}) {
      SCOPED_TRACE("blocks of " + std::to_string(blockBytes) + " bytes");
      const auto r = seriesinput::detail::parseSeriesTextInBlocks(c.text, kUrl, c.settings, blockBytes);
      EXPECT_EQ(bits(r.time), bits(whole.time));
      EXPECT_EQ(bits(r.data), bits(whole.data));
      EXPECT_EQ(bits(r.cplxdata), bits(whole.cplxdata));
      EXPECT_EQ(r.deltaT, whole.deltaT);
      EXPECT_EQ(r.infoMessages, whole.infoMessages);
      // The single error must be that of the first bad line, whichever block finds a bad line
      // first.
      EXPECT_EQ(r.error, whole.error);
    }
  }
  // And the reading in one piece is the reading as it always was.
  const auto bad =
      seriesinput::detail::parseSeriesTextInBlocks(withError(30, "q\n") + "1\n", kUrl, settings(), 5);
  EXPECT_EQ(bad.error, P + "31 has less than 2 columns. Aborting.\n Original line = 'q'");
  EXPECT_EQ(bad.data.size(), 30u);
  // With 4-byte blocks, a header skip of 2 and decimation 2, the kept abscissas begin 0, 2.
  const auto decimated = seriesinput::detail::parseSeriesTextInBlocks(withHeader, kUrl, skipAndEvery2, 4);
  ASSERT_FALSE(decimated.error) << *decimated.error;
  ASSERT_GT(decimated.time.size(), 2u);
  EXPECT_EQ(decimated.time[0], 0.0);
  EXPECT_EQ(decimated.time[1], 2.0);
}

}  // namespace
