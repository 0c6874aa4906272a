/*
 * Runs a child program for command-line tests and compares its output with golden files.
 * runProcess builds the child's environment and forks with pipes, or with a pseudo-terminal for
 * standard output. It feeds standard input without blocking, polls both outputs until they close
 * while enforcing a timeout by SIGKILL, and then waits to collect the exit status and peak memory.
 * compareWithGolden either rewrites a golden file or compares line by line, letting numeric tokens
 * differ within a relative tolerance.
 */
#include "cli/ProcessRunner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

extern char** environ;

namespace cli {
namespace {

// Starts from this process's environment, drops TERM unless a pseudo-terminal is used, then
// applies the request's overrides, where an empty optional removes the name. The map keeps the
// last value for each name and yields the entries sorted by name.
std::vector<std::string> childEnvironment(const ProcessRequest& request) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env.erase("TERM");
  if (request.pseudoTerminal) env["TERM"] = "xterm";
  for (const auto& [key, value] : request.environment) {
    if (value) {
      env[key] = *value;
    } else {
      env.erase(key);
    }
  }
  std::vector<std::string> out;
  for (const auto& [key, value] : env) out.push_back(key + "=" + value);
  return out;
}

// Runs only in the forked child, so it leaves by _exit: 126 if the working directory cannot be
// entered, 127 if execve fails. execve does not search PATH, so program must be a path.
[[noreturn]] void execChild(const ProcessRequest& request, const std::vector<std::string>& env) {
  if (!request.workingDirectory.empty() && chdir(request.workingDirectory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& a : request.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  execve(request.program.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
  ProcessResult result;
  const std::vector<std::string> env = childEnvironment(request);
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(errPipe) != 0) return result;
  if (!request.pseudoTerminal && pipe(outPipe) != 0) return result;
  // With SIGPIPE ignored, writing to a child that has exited fails with an error, which the loop
  // handles, instead of ending the test process.
  signal(SIGPIPE, SIG_IGN);

  pid_t pid;
  int outRead;
  if (request.pseudoTerminal) {
    int master = -1;
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      termios t;
      // Turning off output post-processing and echo lets line feeds arrive unchanged and keeps fed
      // input out of the output. Input and error are then moved to pipes, leaving only standard
      // output on the terminal.
      if (tcgetattr(STDOUT_FILENO, &t) == 0) {
        t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDOUT_FILENO, TCSANOW, &t);
      }
      dup2(inPipe[0], STDIN_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      close(inPipe[0]);
      close(inPipe[1]);
      close(errPipe[0]);
      close(errPipe[1]);
      execChild(request, env);
    }
    outRead = master;
  } else {
    pid = fork();
    if (pid == 0) {
      dup2(inPipe[0], STDIN_FILENO);
      dup2(outPipe[1], STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
      execChild(request, env);
    }
    // The parent closes its copies of the child's write ends; otherwise end of output would never
    // be seen.
    close(outPipe[1]);
    outRead = outPipe[0];
  }
  if (pid < 0) return result;
  close(inPipe[0]);
  close(errPipe[1]);

  int inWrite = inPipe[1];
  std::size_t written = 0;
  // With no input, the pipe closes at once so the child sees end of file. Otherwise writes are
  // non-blocking, so a full pipe cannot stall the loop while the child waits for its output to be
  // read.
  if (request.stdinText.empty()) {
    close(inWrite);
    inWrite = -1;
  } else {
    fcntl(inWrite, F_SETFL, O_NONBLOCK);
  }
  int errRead = errPipe[0];
  char buf[65536];
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(request.timeoutSeconds);
  // Milliseconds left before the deadline (-1: no limit, poll waits as long as it takes).
  auto remainingMs = [&]() -> int {
    if (request.timeoutSeconds <= 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
  };
  auto killOnTimeout = [&]() {
    if (request.timeoutSeconds > 0 && !result.timedOut && remainingMs() == 0) {
      kill(pid, SIGKILL);
      result.timedOut = true;
    }
  };
  while (outRead >= 0 || errRead >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outRead >= 0) fds[n++] = {outRead, POLLIN, 0};
    if (errRead >= 0) fds[n++] = {errRead, POLLIN, 0};
    if (inWrite >= 0) fds[n++] = {inWrite, POLLOUT, 0};
    // After the kill, poll waits without limit, because the loop ends as the killed child's
    // outputs close.
    const int ready = poll(fds, static_cast<nfds_t>(n), result.timedOut ? -1 : remainingMs());
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (ready == 0) {
      // Killed, the child closes its ends and the loop ends on end of output.
      killOnTimeout();
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inWrite) {
        const ssize_t w =
            write(inWrite, request.stdinText.data() + written, request.stdinText.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A write error other than EAGAIN counts the rest of the input as sent, so the pipe is
        // closed rather than retried.
        if (w < 0 && errno != EAGAIN) written = request.stdinText.size();
        if (written >= request.stdinText.size()) {
          close(inWrite);
          inWrite = -1;
        }
        continue;
      }
      const ssize_t r = read(fds[i].fd, buf, sizeof buf);
      if (r > 0) {
        (fds[i].fd == errRead ? result.err : result.out).append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        // End of output (a pseudo-terminal reports EIO once the child has closed it).
        close(fds[i].fd);
        if (fds[i].fd == errRead) {
          errRead = -1;
        } else {
          outRead = -1;
        }
      }
    }
  }
  if (inWrite >= 0) close(inWrite);
  int status = 0;
  // While a timeout is running, the wait polls every 10 ms and kills the child at the deadline;
  // otherwise, or after the kill, it blocks.
  for (;;) {
    // A child that closed its outputs may still run: it gets the rest of its time.
    rusage usage{};
    const pid_t done =
        wait4(pid, &status, request.timeoutSeconds > 0 && !result.timedOut ? WNOHANG : 0, &usage);
    if (done == pid) {
      result.peakMemoryKb = usage.ru_maxrss;
      break;
    }
    if (done < 0 && errno != EINTR) break;
    if (done == 0) {
      killOnTimeout();
      if (!result.timedOut) usleep(10000);
    }
  }
  // A signal maps to 128 plus its number, so a child killed by SIGKILL reports 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string withoutLogPrefixes(const std::string& err) {
  // At the start of each line, removes a time stamp with milliseconds, a text up to a bracket, and
  // a bracketed pair of numbers followed by a space.
  static const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [^\[\n]+\[\d+:\d+\] )",
                                 std::regex::multiline);
  return std::regex_replace(err, prefix, "");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

namespace {

bool parseNumber(const std::string& token, double& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

// Splits into tokens of digits-and-signs and single other characters, keeping blanks.
std::vector<std::string> tokens(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Digits, signs, the point and the letters of exponents, inf and nan run together into one
  // token, so 1.5e-3 or -inf stays whole; any other character is a token of its own.
  auto numeric = [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
           c == 'i' || c == 'n' || c == 'f' || c == 'a';
  };
  while (i < s.size()) {
    if (numeric(s[i])) {
      std::size_t j = i;
      while (j < s.size() && numeric(s[j])) ++j;
      out.push_back(s.substr(i, j - i));
      i = j;
    } else {
      out.push_back(s.substr(i, 1));
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string compareWithGolden(const std::string& actual, const std::string& goldenName, bool exact) {
  const std::string path = std::string(ZV_SOURCE_DIR) + "/tests/cli/golden/" + goldenName;
  // Setting ZV_UPDATE_GOLDEN to 1 rewrites the golden file with the actual output and reports a
  // match.
  const char* update = std::getenv("ZV_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    writeFile(path, actual);
    return std::string();
  }
  const std::string golden = readFile(path);
  if (golden == actual) return std::string();
  if (exact) return "differs from " + path + ":\n--- actual ---\n" + actual + "\n--- golden ---\n" + golden;
  // Compare line by line, numbers with a tolerance: the last printed digits may differ with the
  // instruction set.
  std::istringstream a(actual), g(golden);
  std::string la, lg;
  int line = 0;
  for (;;) {
    const bool ha = static_cast<bool>(std::getline(a, la));
    const bool hg = static_cast<bool>(std::getline(g, lg));
    ++line;
    if (!ha && !hg) return std::string();
    if (ha != hg) return path + ": line count differs at line " + std::to_string(line);
    const auto ta = tokens(la), tg = tokens(lg);
    bool same = ta.size() == tg.size();
    for (std::size_t k = 0; same && k < ta.size(); ++k) {
      if (ta[k] == tg[k]) continue;
      double x, y;
      if (!parseNumber(ta[k], x) || !parseNumber(tg[k], y)) {
        same = false;
        break;
      }
      // Numbers match within 1e-7 relative or 1e-8 absolute. For example, 1234.5678 and 1234.5679
      // differ by 1e-4, under a tolerance of about 1.23e-4. Tokens that are not numbers must be
      // equal.
      const double tol = std::max(1e-8, 1e-7 * std::max(std::fabs(x), std::fabs(y)));
      same = std::fabs(x - y) <= tol;
    }
    if (!same)
      return path + ": line " + std::to_string(line) + " differs:\n  actual: " + la + "\n  golden: " + lg;
  }
}

}  // namespace cli
