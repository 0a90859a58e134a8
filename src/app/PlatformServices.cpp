// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformServices.h"

#include <iostream>

// Ignores the kind: every message reads alike, one line on standard error.
void TConsolePlatformServices::ShowMessage(const std::string& text, TMessageKind) {
    std::cerr << text << '\n';
}

// Prints the question like a message and returns Answer whatever buttons were offered, so a caller
// asking YesNo still gets Cancel unless Answer was set.
TAnswer TConsolePlatformServices::Ask(const std::string& text, TButtons, TMessageKind) {
    std::cerr << text << '\n';
    return Answer;
}

bool TConsolePlatformServices::RunOpenDialog(TFileDialog&) { return false; }
bool TConsolePlatformServices::RunSaveDialog(TFileDialog&) { return false; }
std::string TConsolePlatformServices::ClipboardText() { return clipboard_; }
void TConsolePlatformServices::SetClipboardText(const std::string& text) { clipboard_ = text; }
void TConsolePlatformServices::SetClipboardImage(const TImage&) {}
