#pragma once

#include "platform/TableDef.h"

#include <QString>

namespace corvane::tables {

// The four tables of the repository folder.
const TableDef& url();        // URL.DAT: kept and watched addresses
const TableDef& snapShots();  // SnapShots.DAT: one snapshot entry per stored page
const TableDef& clips();      // Clips.DAT: the first stored page of each address
const TableDef& followClips();// FollowClips.DAT: the text last seen per address

// The longest snapshot entry the history keeps, in bytes.
constexpr int SnapShotSize = 240;
inline const QString SnapShotIndex = QStringLiteral("xSnapShot");

// Creates, empty, each of the four tables that folder lacks. Only the main
// program does this, at start-up, so that it can start in any new folder.
void createMissing(const QString& folder);

// Finishes the writes that a killed program cut short in the table files of
// folder, the four and Corvane's own ("*.DAT" with a journal or a write-ahead
// log beside), so that the start leaves neither behind
// (Table::finishCutWrite). The main
// program does this at start-up, before any table is opened.
void finishCutWrites(const QString& folder);

} // namespace corvane::tables
