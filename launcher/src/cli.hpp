#pragma once
// The command line: one boolean option, no-browser.

#include <string>
#include <vector>

namespace talven::cli {

struct Options {
  bool no_browser = false;
};

struct Parsed {
  enum class Outcome { run, help, error } outcome = Outcome::run;
  Options options;
  std::string error;  // set for Outcome::error
};

// Parses the arguments after the program name. Options come first, with one or two hyphens;
// parsing stops at "--" or at the first argument that is not an option, and the rest is ignored.
Parsed parse(const std::vector<std::string>& arguments);

// The usage text: the option and its help text.
std::string usage(const std::string& program);

}  // namespace talven::cli
