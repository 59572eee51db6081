#pragma once
// The listing columns the archive derives from a stored dossier.

#include "archive/json.hpp"

namespace talven::archive {

inline constexpr const char* kDefaultStage = "In lavorazione";

// { company, site, documentCode, stage, demonstration, source?, health, safety, revisionNote }
json::object dossier_summary(const json::object& dossier);

}  // namespace talven::archive
