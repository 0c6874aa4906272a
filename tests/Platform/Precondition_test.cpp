/*
 * Checks what happens when a precondition fails. While a ScopedThrowingPreconditions guard is
 * alive, a failed ZV_PRECONDITION, preconditionFailure or fatalError throws a PreconditionFailure
 * that carries the message, the condition text, the file and the line. preconditionText turns a
 * PreconditionReport into one line of text. Without a guard, the default handler writes that line
 * to standard error and aborts the process.
 */
#include "Platform/Precondition.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

constexpr int kAnswer = 42;

// A check that fails, and the line it stands on.
constexpr unsigned kCheckLine = __LINE__ + 1;
// kCheckLine must stay on the line just above this one, so that __LINE__ + 1 names this line; a
// line put between them breaks the place checks below.
void failingCheck() { ZV_PRECONDITION(kAnswer == 41); }

// A check written out by hand: the place is still the caller's.
constexpr unsigned kHandCheckLine = __LINE__ + 1;
// The test expects this line as the place of the failure, not a line inside the library.
void failingHandCheck() { platform::preconditionFailure(); }

TEST(Precondition, ThrowingHandlerCarriesTheMessage) {
  // Failures throw only while this guard is in scope; without it they would abort the test
  // process, as the death test below shows.
  platform::ScopedThrowingPreconditions guard;
  try {
    platform::fatalError("Array is missing its pointer");
    FAIL() << "fatalError returned";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_STREQ(e.what(), "Array is missing its pointer");
    // fatalError sets only the message, so the condition stays empty.
    EXPECT_EQ(e.condition, "");
  }
  EXPECT_THROW(ZV_PRECONDITION(1 + 1 == 3), platform::PreconditionFailure);
  EXPECT_NO_THROW(ZV_PRECONDITION(1 + 1 == 2));
}

TEST(Precondition, ThrowingHandlerCarriesTheConditionAndItsPlace) {
  platform::ScopedThrowingPreconditions guard;
  try {
    failingCheck();
    FAIL() << "the precondition passed";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_STREQ(e.what(), "precondition failed: kAnswer == 41");
    EXPECT_EQ(e.condition, "kAnswer == 41");
    // The file is shown relative to the source tree's root, not as the full path that __FILE__ may
    // give.
    EXPECT_EQ(e.file, "tests/Platform/Precondition_test.cpp");
    EXPECT_EQ(e.line, kCheckLine);
  }
  try {
    failingHandCheck();
    FAIL() << "preconditionFailure returned";
  } catch (const platform::PreconditionFailure& e) {
    EXPECT_STREQ(e.what(), "precondition failed");
    EXPECT_EQ(e.file, "tests/Platform/Precondition_test.cpp");
    EXPECT_EQ(e.line, kHandCheckLine);
  }
}

TEST(Precondition, TextNamesWhatFailedAndWhere) {
  struct Case {
    const char* why;
    platform::PreconditionReport report;
    std::string expected;
  };
  const char* here = __FILE__;  // a file of the source tree, shown without the tree's root
  const std::string place = ": file tests/Platform/Precondition_test.cpp, line 7";
  // The fields are message, condition, file and line. A condition gives "Precondition failed:
  // cond", a message gives "Fatal error: msg", and neither gives plain "Precondition failed".
  const Case kCases[] = {
      {"a checked condition", {{}, "n >= 1", here, 7}, "Precondition failed: n >= 1" + place},
      {"a message of its own",
       {"setup of FFT failed", {}, here, 7},
       "Fatal error: setup of FFT failed" + place},
      {"a check written out by hand", {{}, {}, here, 7}, "Precondition failed" + place},
      // A path outside the source tree is shown as given.
      {"a file elsewhere",
       {{}, "ok", "/elsewhere/x.cpp", 1},
       "Precondition failed: ok: file /elsewhere/x.cpp, line 1"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(platform::preconditionText(c.report), c.expected);
  }
}

// The default handler: one line on standard error, then the process aborts (status 134).
TEST(PreconditionDeathTest, DefaultHandlerSaysWhatFailedAndWhere) {
  const std::string file = "tests/Platform/Precondition_test\\.cpp";
  // The pattern is a regex matched against standard error; ^ and \n$ require exactly one line, and
  // the dot in the file name is escaped.
  EXPECT_EXIT(
      failingCheck(), testing::KilledBySignal(SIGABRT),
      "^Precondition failed: kAnswer == 41: file " + file + ", line " + std::to_string(kCheckLine) + "\n$");
  // Any line number is accepted here, because fatalError is called directly rather than from a
  // line this file records.
  EXPECT_EXIT(platform::fatalError("setup of FFT failed"), testing::KilledBySignal(SIGABRT),
              "^Fatal error: setup of FFT failed: file " + file + ", line [0-9]+\n$");
}

}  // namespace
