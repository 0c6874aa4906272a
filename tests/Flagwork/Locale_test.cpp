// The parser sets the process locale from the environment; numbers must not follow it. This runs
// the number rules under a decimal-comma locale, generated with localedef into a folder of the
// build tree (found through LOCPATH, so the system's locales are left alone).

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Flagwork/CommandLine.hpp"
#include "Platform/NumberText.hpp"

namespace {

constexpr const char* kLocaleName = "de_DE.UTF-8";

// The folder that holds the generated locale, or an empty text when it cannot be made.
std::string decimalCommaLocaleFolder() {
  const std::string folder = std::string(ZV_BINARY_DIR) + "/test-locales";
  const std::string target = folder + "/" + kLocaleName;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) return folder;
  ::mkdir(folder.c_str(), 0755);
  // Generated beside the target and renamed into place, so that test processes running at the
  // same time never see half a locale.
  std::string scratch = folder + "/tmp-XXXXXX";
  if (::mkdtemp(scratch.data()) == nullptr) return std::string();
  const std::string made = scratch + "/" + kLocaleName;
  const std::string command = "localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (status == 0) ::rename(made.c_str(), target.c_str());  // losing a race to another process is fine
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return ::stat(target.c_str(), &info) == 0 ? folder : std::string();
}

class DecimalCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = decimalCommaLocaleFolder();
    if (folder.empty()) {
      GTEST_SKIP() << "cannot generate " << kLocaleName << " (localedef or the locales package missing)";
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    ::setenv("LC_ALL", kLocaleName, 1);
  }
  void TearDown() override {
    ::unsetenv("LC_ALL");
    ::unsetenv("LOCPATH");
    ::setlocale(LC_ALL, "C");
  }
};

TEST_F(DecimalCommaLocale, NumbersStayLocaleFreeAfterTheParserSetsTheLocale) {
  auto l = std::make_shared<flagwork::DoubleOption>(flagwork::ShortFlag{"l"}, "L");
  auto a = std::make_shared<flagwork::IntOption>(flagwork::ShortFlag{"a"}, "A");
  flagwork::CommandLine cli({"prog", "-l", "-0.5", "-a", "3", "1,5"});
  cli.addOptions(l, a);

  // The constructor took the locale from the environment: the C library now writes commas.
  char printed[32];
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  ASSERT_STREQ(printed, "0,5") << "the decimal-comma locale did not take effect";

  ASSERT_FALSE(cli.parse());
  EXPECT_EQ(l->value(), -0.5);
  EXPECT_EQ(a->value(), 3);
  EXPECT_EQ(cli.unparsedArguments(), std::vector<std::string>{"1,5"});

  double value = 0;
  EXPECT_TRUE(platform::parseNumberText("2.25", value));
  EXPECT_EQ(value, 2.25);
  EXPECT_FALSE(platform::parseNumberText("2,25", value));
  EXPECT_TRUE(platform::parseNumberText("1e-3", value));
  EXPECT_EQ(value, 0.001);

  EXPECT_EQ(platform::plainNumberText(1234.5), "1234.5");
  EXPECT_EQ(platform::plainNumberText(1.5e20), "1.5e+20");
  EXPECT_EQ(platform::plainNumberText(1e-5), "1e-05");

  std::string fixed;
  platform::appendFixed(fixed, -1234.5, "% 14.4f");
  platform::appendFixed(fixed, 0.5, "% 011.9f");
  EXPECT_EQ(fixed, "    -1234.5000 0.500000000");
}

}  // namespace
