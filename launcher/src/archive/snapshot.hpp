#pragma once
// The archive snapshot ("TALVEN_DESKTOP_BACKUP" version 1) and the merge of one into the archive.

#include <string>

#include "archive/json.hpp"
#include "archive/store.hpp"

namespace talven::archive {

// The whole archive as snapshot text, read in one consistent transaction. Besides the fixed
// members, `archive.trash` lists the ids of dossiers that are in the trash.
std::string snapshot(Store& store);

// Validates the whole snapshot, then merges it in one transaction. Answers
// {added, skipped, cloned, recoveredDrafts: [{id, key}]}. A malformed snapshot is a 400 and
// changes nothing; merging the same snapshot twice changes nothing the second time.
std::string restore(Store& store, const json::value& snapshot);

}  // namespace talven::archive
