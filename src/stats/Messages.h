// SPDX-License-Identifier: GPL-3.0-or-later
// What a computation has to tell the user: the texts it would show, in order, with their kind.
// Computations append to a list and return; the program, the command line or a window shows
// the list afterwards (a message box each, or a line on standard error), in the same order.
#pragma once

#include <string>
#include <vector>

enum class TMessageKind { Information, Warning, Error, Confirmation };

struct TMessage {
    std::string Text;
    TMessageKind Kind = TMessageKind::Information;
    bool operator==(const TMessage&) const = default;
};

using TMessages = std::vector<TMessage>;
