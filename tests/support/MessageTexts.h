// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of a message list, for comparing with the texts a test expects.
#pragma once

#include <string>
#include <vector>

#include "stats/Messages.h"

inline std::vector<std::string> MessageTexts(const TMessages& messages) {
    std::vector<std::string> texts;
    for (const TMessage& message : messages) texts.push_back(message.Text);
    return texts;
}
