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

// No character that could hide in a message or turn the terminal line around: the format
// characters (the zero-width ones U+200B..U+200F, the embeddings and overrides U+202A..U+202E, the
// word joiner and isolates U+2060..U+206F, the byte-order mark, the soft hyphen and the others),
// the default-ignorable code points (the combining grapheme joiner, the Hangul fillers, the
// variation selectors, the tags) and the Braille pattern blank U+2800, which looks like a blank.
bool isInvisible(char32_t c) {
  switch (c) {
    case 0xAD:
    case 0x34F:
    case 0x61C:
    case 0x6DD:
    case 0x70F:
    case 0x8E2:
    case 0x2800:
    case 0x3164:
    case 0xFEFF:
    case 0xFFA0:
    case 0x110BD:
    case 0x110CD:
      return true;
    default:
      break;
  }
  return (c >= 0x600 && c <= 0x605) || (c >= 0x890 && c <= 0x891) || (c >= 0x115F && c <= 0x1160) ||
         (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFFF0 && c <= 0xFFFB) || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// `text` is UTF-8 (the callers check it, or it comes from the escaping, which writes only UTF-8).
bool freeOfInvisibleCharacters(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const std::size_t len = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    if (i + len > text.size()) return true;
    char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (isInvisible(c)) return false;
    i += len;
  }
  return true;
}

void checkResult(const seriesinput::SeriesReadResult& r, const seriesinput::InputSettings& s) {
  FUZZ_CHECK(r.time.size() == r.data.size());
  FUZZ_CHECK(r.cplxdata.size() == (s.complex ? r.data.size() : 0));
  if (r.error) {
    // Input text reaches a message only with its control and invisible characters escaped, and at
    // most 200 characters of a line or of each of three fields (an escape is at most 9 bytes).
    FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(*r.error));
    FUZZ_CHECK(freeOfInvisibleCharacters(*r.error));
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
  FUZZ_CHECK(freeOfInvisibleCharacters(escaped));
  const std::string excerpt = seriesinput::messageExcerpt(text, "'");
  FUZZ_CHECK(excerpt.size() <= 200 * 9 + 40);
  FUZZ_CHECK(freeOfInvisibleCharacters(excerpt));
  const std::string list = seriesinput::quotedFieldList(text, ",", "'");
  FUZZ_CHECK(list.size() <= 200 * 13 + 40);
  FUZZ_CHECK(fuzzsupport::freeOfControlCharacters(list));
  FUZZ_CHECK(freeOfInvisibleCharacters(list));
  const std::string url = seriesinput::fileURLText(text, "/current/dir");
  FUZZ_CHECK(url.rfind("file:///", 0) == 0);
  for (char c : url) FUZZ_CHECK(c > 0x20 && c < 0x7F);
  return 0;
}
