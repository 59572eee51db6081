/*
 * Builds the listing summary of a dossier from a few nested members. Missing or wrongly typed
 * members never fail: strings fall back to "", counts to 0 and the flag to false.
 */
#include "archive/summary.hpp"

namespace talven::archive {

namespace {

// Empty when the outer member is not an object or the inner one is not a string.
std::string nested_string(const json::object& o, std::string_view outer, std::string_view inner) {
  const json::object* block = member_object(o, outer);
  return block ? member_string(*block, inner).value_or("") : "";
}

// Counts only when the named member is an array; anything else counts as 0.
std::size_t nested_count(const json::object& o, std::string_view outer, std::string_view list) {
  const json::object* block = member_object(o, outer);
  if (!block) return 0;
  auto it = block->find(list);
  return it != block->end() && it->value().is_array() ? it->value().as_array().size() : 0;
}

}  // namespace

json::object dossier_summary(const json::object& d) {
  json::object s;
  s["company"] = nested_string(d, "company", "name");
  s["site"] = nested_string(d, "company", "site");
  s["documentCode"] = nested_string(d, "document", "code");
  s["stage"] = member_string(d, "desktopStage").value_or(kDefaultStage);
  auto demo = d.find("demonstration");
  // True only for a boolean true; a string "true" or the number 1 gives false.
  s["demonstration"] = demo != d.end() && demo->value().is_bool() && demo->value().as_bool();
  // A dossier brought over from an earlier version names that version.
  std::string source = nested_string(d, "desktopMigration", "source");
  // The `desktopMigration` source takes precedence. `source` is written only when one of the two
  // is non-empty.
  if (source.empty()) source = nested_string(d, "migration2", "sourceVersion");
  if (!source.empty()) s["source"] = source;
  s["health"] = nested_count(d, "health", "exposures");
  s["safety"] = nested_count(d, "safety", "scenarios");
  s["revisionNote"] = member_string(d, "desktopRevisionNote").value_or("");
  return s;
}

}  // namespace talven::archive
