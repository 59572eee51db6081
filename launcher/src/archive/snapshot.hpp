#pragma once
// The archive snapshot ("TALVEN_DESKTOP_BACKUP" version 1) and the merge of one into the archive.

#include <string>

#include "archive/json.hpp"
#include "archive/store.hpp"

namespace talven::archive {

// A snapshot wraps each stored value in at most five levels of its own (a recovery's data sits in
// archive / recoveries / id / draft), so a restore reads that much deeper than a save: whatever
// the archive accepted, its snapshot restores.
inline constexpr std::size_t kMaxSnapshotDepth = kMaxStoredDepth + 5;

// The whole archive as snapshot text, read in one consistent transaction. Besides the fixed
// members, `archive.trash` lists the ids of dossiers that are in the trash.
std::string snapshot(Store& store);

// Validates the whole snapshot, then merges it in one transaction. Answers
// {added, skipped, cloned, recoveredDrafts: [{id, key}]}. A value nested deeper than a save
// accepts is refused, so it can never make a later snapshot unreadable. A malformed snapshot is a 400 and
// changes nothing; merging the same snapshot twice changes nothing the second time.
std::string restore(Store& store, const json::value& snapshot);

}  // namespace talven::archive
