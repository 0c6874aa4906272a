#include "SeriesInput/MessageText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MessageText, FileUrlsAreAbsoluteResolvedAndEncoded) {
  struct Case {
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"data.txt", "file:///home/u/data.txt"},
      {"-", "file:///home/u/-"},
      {"../x/./y.txt", "file:///home/x/y.txt"},
      {"/abs/a b.txt", "file:///abs/a%20b.txt"},
      {"e\x1b[31m.txt", "file:///home/u/e%1B%5B31m.txt"},
      {"\xC3\xA9t\xC3\xA9", "file:///home/u/%C3%A9t%C3%A9"},
      {"/../..", "file:///"},
      {"dir/", "file:///home/u/dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(seriesinput::fileURLText(c.path, "/home/u"), c.url);
  }
}

TEST(MessageText, EscapingAndUtf8Repair) {
  EXPECT_EQ(seriesinput::escapeControlCharacters("a\tb\x1b\x7f\xC2\x80\xC2\xA0"),
            "a\tb\\u{1B}\\u{7F}\\u{80}\xC2\xA0");
  EXPECT_EQ(seriesinput::escapeControlCharacters("x\x9By"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(seriesinput::escapeControlCharacters("\xEF\xBB\xBF\xE2\x80\x8B\xF0\x9D\x85\xB3\xE2\x80\x8A"),
            "\\u{FEFF}\\u{200B}\\u{1D173}\xE2\x80\x8A");  // the hair space U+200A is a blank, not Cf
  EXPECT_EQ(seriesinput::messageExcerpt(std::string(201, 'a')), std::string(200, 'a') + "... (1 more bytes)");
  EXPECT_EQ(seriesinput::replaceInvalidUtf8("a\xFF"
                                            "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_TRUE(seriesinput::isValidUtf8("\xE2\x80\xA8"));
  EXPECT_FALSE(seriesinput::isValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(seriesinput::isValidUtf8("\xC0\xAF"));      // an overlong form
}

}  // namespace
