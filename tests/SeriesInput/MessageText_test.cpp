#include "SeriesInput/MessageText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Relative paths join "/home/u". The segments "." and ".." collapse, and ".." never climbs above
// the root. Unsafe bytes become uppercase percent escapes, so a space becomes %20 and ESC becomes
// %1B. A trailing slash is kept, and "-" is an ordinary name.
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
  // Tab and the no-break space U+00A0 stay as they are. ESC, DEL and the C1 control U+0080 are
  // written out.
  EXPECT_EQ(seriesinput::escapeControlCharacters("a\tb\x1b\x7f\xC2\x80\xC2\xA0"),
            "a\tb\\u{1B}\\u{7F}\\u{80}\xC2\xA0");
  // A lone 0x9B is no valid UTF-8, so it becomes U+FFFD rather than a C1 escape.
  EXPECT_EQ(seriesinput::escapeControlCharacters("x\x9By"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(seriesinput::escapeControlCharacters("\xEF\xBB\xBF\xE2\x80\x8B\xF0\x9D\x85\xB3\xE2\x80\x8A"),
            "\\u{FEFF}\\u{200B}\\u{1D173}\xE2\x80\x8A");  // the hair space U+200A is a blank, not Cf
  // The literal is split so that \xFF and the next letter do not merge into one hex escape. A
  // truncated lead byte at the end is replaced too.
  EXPECT_EQ(seriesinput::replaceInvalidUtf8("a\xFF"
                                            "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_TRUE(seriesinput::isValidUtf8("\xE2\x80\xA8"));
  EXPECT_FALSE(seriesinput::isValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(seriesinput::isValidUtf8("\xC0\xAF"));      // an overlong form
}

// Characters that look like nothing or like a blank although they are no white space: a terminal
// would show "1" and a blank where the field holds "1" and a filler.
TEST(MessageText, InvisibleCharactersAreWrittenOut) {
  struct Case {
    const char* why;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"Hangul filler U+3164", "1\xE3\x85\xA4", "1\\u{3164}"},
      {"combining grapheme joiner U+034F", "1\xCD\x8F", "1\\u{034F}"},
      {"variation selector-16 U+FE0F", "1\xEF\xB8\x8F", "1\\u{FE0F}"},
      {"Hangul choseong filler U+115F", "1\xE1\x85\x9F", "1\\u{115F}"},
      {"Hangul jungseong filler U+1160", "1\xE1\x85\xA0", "1\\u{1160}"},
      {"halfwidth Hangul filler U+FFA0", "1\xEF\xBE\xA0", "1\\u{FFA0}"},
      {"Braille pattern blank U+2800, drawn as an empty cell", "1\xE2\xA0\x80", "1\\u{2800}"},
      {"unassigned default-ignorable U+2065", "1\xE2\x81\xA5", "1\\u{2065}"},
      {"variation selector-17 U+E0100", "1\xF3\xA0\x84\x80", "1\\u{E0100}"},
      {"the Braille dots after the blank are visible", "\xE2\xA0\x81", "\xE2\xA0\x81"},
      {"a Hangul letter is visible", "\xE3\x85\xA1", "\xE3\x85\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(seriesinput::escapeControlCharacters(c.text), c.shown);
    // A single field with a tab separator comes out as a one-element list, escaped the same way.
    EXPECT_EQ(seriesinput::quotedFieldList(c.text, "\t"), std::string("[\"") + c.shown + "\"]");
  }
}

TEST(MessageText, ExcerptsAreCutAlikeWithTheMarkerAfterTheQuote) {
  struct Case {
    const char* why;
    std::string made;
    std::string expected;
  };
  const std::string a200(200, 'a');
  // Example for the field list: the input is 351 bytes and 200 are kept, namely 150 + 1 separator
  // + 49. The other 151 are counted, and the quotes and brackets are added outside that cut.
  const Case cases[] = {
      {"unquoted, 200 characters whole", seriesinput::messageExcerpt(a200), a200},
      {"unquoted, one byte more", seriesinput::messageExcerpt(a200 + "b"), a200 + "... (1 more byte)"},
      {"quoted, two bytes more", seriesinput::messageExcerpt(a200 + "\xC3\xA9", "'"),
       "'" + a200 + "'... (2 more bytes)"},
      {"a field list, the same cut",
       seriesinput::quotedFieldList(std::string(150, 'a') + "," + a200, ",", "'"),
       "'[\"" + std::string(150, 'a') + "\", \"" + std::string(49, 'a') + "\"]'... (151 more bytes)"},
      {"a field list cut just after a separator",
       seriesinput::quotedFieldList(std::string(199, 'a') + ",b", ","),
       "[\"" + std::string(199, 'a') + "\"]... (1 more byte)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.made, c.expected);
  }
  // Only a count of exactly 1 takes the singular, so 0 is plural.
  EXPECT_EQ(seriesinput::countText(0, "line", "lines"), "0 lines");
  EXPECT_EQ(seriesinput::countText(1, "line", "lines"), "1 line");
  EXPECT_EQ(seriesinput::countText(2, "more byte", "more bytes"), "2 more bytes");
}

}  // namespace
