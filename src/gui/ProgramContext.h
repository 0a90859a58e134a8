// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop program learns once at start-up and hands to the windows it creates, in
// place of values that every part would otherwise look up for itself.
#pragma once

#include <string>

#include "stats/NumberFormat.h"

struct TProgramContext {
    // The user's decimal and thousands separators, for typed, pasted and shown numbers.
    TLocaleFormat NumberFormat;
    // The folder of the recovery copies of unsaved data; empty: no copies are written or
    // offered.
    std::string RecoveryFolder;
};
