// The input reader with its options on arbitrary bytes. The first bytes choose the settings
// (header lines, decimation, separator, columns, complex input, kestrin's form of the messages and
// its time scaling); the rest is the input, read as a file would be (invalid UTF-8 is refused)
// and as standard input would be (invalid UTF-8 replaced). The series then go through both
// programs' window steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.hpp"
#include "SeriesInput/MessageText.hpp"
#include "SeriesInput/SeriesInput.hpp"
#include "kestrin/Steps.hpp"
#include "orvane/Steps.hpp"

namespace {

const char* const kSeparators[] = {"\t", ",", " ",    ";", "\xC2\xA0", "\xE2\x80\xA8",
                                   "\n", "x", "\t\t", "",  "\\t"};

// No invisible format character that could hide in a message or turn the terminal line around:
// the zero-width ones (U+200B..U+200F), the embeddings and overrides (U+202A..U+202E), the word
// joiner and isolates (U+2060..U+206F), the byte-order mark and the soft hyphen.
bool freeOfFormatCharacters(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b0 == 0xC2 && b1 == 0xAD) return false;
    if (i + 2 >= text.size()) continue;
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x8B && b2 <= 0x8F) || (b2 >= 0xAA && b2 <= 0xAE))) return false;
    // U+2060-U+206F except U+2065, which is unassigned and shown as it stands.
    if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0xA0 && b2 <= 0xAF && b2 != 0xA5) return false;
    if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return false;
  }
  return true;
}

void checkResult(const seriesinput::SeriesReadResult& r, const seriesinput::InputSettings& s) {
  FUZZ_CHECK(r.time.size() == r.data.size());
  FUZZ_CHECK(r.cplxdata.size() == (s.complex ? r.data.size() : 0));
  if (r.error) {
    // Input text reaches a message only with its control and format characters escaped, and at
    // most 200 characters of a line or of each of three fields (an escape is at most 9 bytes).
    FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*r.error));
    FUZZ_CHECK(freeOfFormatCharacters(*r.error));
    FUZZ_CHECK(seriesinput::isValidUtf8(*r.error));
    FUZZ_CHECK(r.error->size() <= 3 * 200 * 9 + 1000);
  }
  for (const std::string& m : r.infoMessages) FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(m));
}

std::optional<double> bound(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return std::nullopt;
    case 1:
      return NAN;
    default:
      return in.ConsumeFloatingPointInRange<double>(-100.0, 100.0);
  }
}

void windowSteps(const seriesinput::SeriesReadResult& r, const seriesinput::InputSettings& s,
                 std::optional<double> lower, std::optional<double> upper) {
  if (r.error) return;
  // orvane: the window is a stretch of at least one sample, or none can be formed.
  const orvane::WindowChoice w = orvane::chooseWindow(r.time, lower, upper);
  FUZZ_CHECK(w.lowerIndex.has_value() == w.upperIndex.has_value());
  if (w.lowerIndex) {
    FUZZ_CHECK(*w.lowerIndex <= *w.upperIndex && *w.upperIndex < r.time.size());
    orvane::Series series{r.time, r.data, r.cplxdata};
    orvane::applyWindow(series, *w.lowerIndex, *w.upperIndex, s.complex);
    FUZZ_CHECK(series.time.size() == *w.upperIndex - *w.lowerIndex + 1);
    FUZZ_CHECK(series.data.size() == series.time.size());
  }
  // kestrin: sorted ascending with NaN last, then a window inside the series or an empty one.
  const kestrin::Series sorted = kestrin::sortedByAbscissa(r.time, r.data);
  FUZZ_CHECK(sorted.time.size() == r.time.size() && sorted.data.size() == r.data.size());
  for (std::size_t i = 1; i < sorted.time.size(); ++i) {
    FUZZ_CHECK(!(sorted.time[i] < sorted.time[i - 1]));
    FUZZ_CHECK(!(std::isnan(sorted.time[i - 1]) && !std::isnan(sorted.time[i])));
  }
  const kestrin::WindowChoice kw = kestrin::chooseWindow(sorted.time, lower, upper);
  if (!kw.empty()) {
    FUZZ_CHECK(kw.lowerIndex >= 0 && kw.upperIndex < static_cast<std::int64_t>(sorted.time.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  seriesinput::InputSettings s;
  s.skipHeaderLines = in.ConsumeIntegralInRange<std::int64_t>(-1, 6);
  s.decimate = in.ConsumeIntegralInRange<std::int64_t>(-1, 5);
  s.deltaT = in.ConsumeBool() ? 1.0 : in.ConsumeFloatingPoint<double>();
  s.columnSeparator = kSeparators[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSeparators) - 1)];
  auto column = [&in]() -> std::int64_t {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int64_t>(-2, 5)
                            : in.ConsumeIntegral<std::int64_t>();
  };
  s.abscissaColumn = column();
  s.ordinateColumn = column();
  s.ordinateComplexColumn = column();
  s.complex = in.ConsumeBool();
  const bool kestrinForm = in.ConsumeBool();
  if (kestrinForm) {
    s.originalLine = seriesinput::OriginalLineForm::quotedFields;
    s.negativeDaysToKiloyears = in.ConsumeBool();
    s.zeroAbscissaAsPositive = true;
  }
  const std::optional<double> lower = bound(in);
  const std::optional<double> upper = bound(in);
  const std::string text = in.ConsumeRemainingBytesAsString();

  if (auto bad = seriesinput::checkInputSettings(s)) {
    FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*bad));
    return 0;
  }
  // As a file: only UTF-8 text is read.
  if (seriesinput::isValidUtf8(text)) {
    const seriesinput::SeriesReadResult r = seriesinput::parseSeriesText(text, "file:///fuzz/input.txt", s);
    checkResult(r, s);
    windowSteps(r, s, lower, upper);
  }
  // As standard input: invalid bytes become U+FFFD.
  const std::string replaced = seriesinput::replaceInvalidUtf8(text);
  FUZZ_CHECK(seriesinput::isValidUtf8(replaced));
  const seriesinput::SeriesReadResult r = seriesinput::parseSeriesText(replaced, "file:///fuzz/-", s);
  checkResult(r, s);
  windowSteps(r, s, lower, upper);

  // The text helpers on the raw bytes.
  const std::string escaped = seriesinput::escapeControlCharacters(text);
  FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(escaped));
  FUZZ_CHECK(freeOfFormatCharacters(escaped));
  FUZZ_CHECK(seriesinput::messageExcerpt(text).size() <= 200 * 9 + 40);
  const std::string url = seriesinput::fileURLText(text, "/current/dir");
  FUZZ_CHECK(url.rfind("file:///", 0) == 0);
  for (char c : url) FUZZ_CHECK(c > 0x20 && c < 0x7F);
  return 0;
}
