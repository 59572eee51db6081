/*
 * Parses the launcher's leading command-line options: help, or `no-browser` with an optional
 * true/false value given after `=`. Parsing stops at the first problem and reports it in `Parsed`.
 * A help request returns at once.
 */
#include "cli.hpp"

namespace talven::cli {

Parsed parse(const std::vector<std::string>& arguments) {
  Parsed parsed;
  for (const std::string& argument : arguments) {
    // Stops at `--`, at a lone "-" and at the first argument that is not an option; later
    // arguments are never read.
    if (argument == "--" || argument.size() < 2 || argument[0] != '-') break;
    // One or two leading dashes are accepted, so "-no-browser" and "--no-browser" are the same.
    std::string name = argument.substr(argument[1] == '-' ? 2 : 1);
    std::string value;
    bool has_value = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      has_value = true;
    }
    // Catches "---x", "-=1" and an empty name such as "--=x".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      parsed.outcome = Parsed::Outcome::error;
      parsed.error = "sintassi dell’opzione non valida: " + argument;
      return parsed;
    }
    if ((name == "h" || name == "help") && !has_value) {
      parsed.outcome = Parsed::Outcome::help;
      return parsed;
    }
    if (name != "no-browser") {
      parsed.outcome = Parsed::Outcome::error;
      parsed.error = "opzione non prevista: -" + name;
      return parsed;
    }
    // A bare flag means true. For example, "-no-browser=false" turns it back off, and
    // "-no-browser=yes" is an error.
    if (!has_value || value == "true") {
      parsed.options.no_browser = true;
    } else if (value == "false") {
      parsed.options.no_browser = false;
    } else {
      parsed.outcome = Parsed::Outcome::error;
      parsed.error = "valore \"" + value + "\" non valido per -no-browser: usare true o false";
      return parsed;
    }
  }
  return parsed;
}

std::string usage(const std::string& program) {
  return "Uso: " + program + " [opzioni]\n"
         "  -no-browser\n"
         "    \tMostra l’indirizzo di avvio locale\n";
}

}  // namespace talven::cli
