#pragma once

#include "Store.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct Entity;

// The schema's version; a store written with another one does not open.
inline const QString storeSchemaVersion = QStringLiteral("1.0.0");

// The eight persistent classes in schema order: Sticky, Pad, Note, Database,
// DesktopSet, TodayItem, NoteVersion, ArchivedItem.
const std::vector<const Entity*>& modelList();

// The process is a test run: the environment has "XCTestConfigurationFilePath" (any
// value) or an argument is exactly "-uiTesting". Decided once, on first read.
bool isTesting();
// The rule itself, for a given argument list (program path first) and environment.
bool isTestRun(const QStringList& arguments, bool hasTestConfigurationVariable);

// The main store could not be opened and the content lives in memory only.
bool storeFailed();

// The app's data folder, created (0700) when missing: $XDG_DATA_HOME/dorvane; in a test run a
// private temporary folder of this process.
QString dataFolder();

// Opens the store: "Dorvane" in the data folder (in memory when `inMemory` or in a test
// run), with an undo manager and automatic saving. When it cannot be opened, logs
// "Store failed to open: %s", sets `storeFailed` and returns the empty in-memory
// "DorvaneFallback" store, which gets an undo manager too. Never returns null.
std::unique_ptr<Store> makeContainer(bool inMemory);
// The same with the on-disk store kept in `folder`.
std::unique_ptr<Store> makeContainer(bool inMemory, const QString& folder);
