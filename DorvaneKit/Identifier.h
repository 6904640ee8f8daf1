#pragma once

#include <QUuid>

// The one source of new identifiers (stickies, blocks, rows, imports, toasts): random
// version-4 UUIDs from a generator the system seeds once per process. Asking the system for
// each one costs microseconds apiece, which a parse of a long note makes thousands of times.
// Thread-safe.
QUuid newIdentifier();
