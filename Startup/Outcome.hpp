#pragma once
// The one shape in which a step of either program ends a run early, and the exit statuses.
//
// A step answers an Outcome: its value, or a Stop that says how the run ends (the exit status) and
// what is said about it (a message for the log, a line for the output, a usage listing for the
// error stream). Steps say nothing about their own failure; startup::report() (Startup.hpp) says
// it, in one place, after the step has returned:
//
//   startup::Outcome<Series> windowed(...) {
//     if (empty) return startup::Stop::error("ERROR: ... Aborting");
//     return series;
//   }
//   auto series = windowed(...);
//   if (!series.ok()) return series.stop();
//
// An Outcome<> carries no value: it is a check that passed, or the Stop.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace startup {

// Exit statuses: the command line could not be parsed; a column, file-argument, setting or input
// error.
inline constexpr int kStatusParseError = 64;
inline constexpr int kStatusInputError = 255;

struct Stop {
  int status = kStatusInputError;
  std::string message;  // logged with kind error, when not empty
  std::string output;   // written to the output, when not empty
  std::string usage;    // the usage listing, written to the error stream after the message

  // The usual stop: the message logged as an error, status 255.
  static Stop error(std::string message) { return Stop{kStatusInputError, std::move(message), {}, {}}; }
  // A stop that answers on the output instead of the log (a line a script can tell from a
  // table), status 255.
  static Stop printed(std::string line) { return Stop{kStatusInputError, {}, std::move(line), {}}; }
  // The run ends here with this status, and nothing more is said.
  static Stop quietly(int status) { return Stop{status, {}, {}, {}}; }
};

// The value of a check, which has none.
struct Done {};

template <class T = Done>
class [[nodiscard]] Outcome {
 public:
  Outcome() requires std::is_same_v<T, Done> : state_(Done{}) {}
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Stop stop) : state_(std::move(stop)) {}

  bool ok() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  const Stop& stop() const { return std::get<1>(state_); }

 private:
  std::variant<T, Stop> state_;
};

}  // namespace startup
