// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScriptedPlatformServices.h"

// Drops the kinds, for tests that compare texts alone.
std::vector<std::string> TScriptedPlatformServices::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages) texts.push_back(m.Text);
    return texts;
}

void TScriptedPlatformServices::ShowMessage(const std::string& text, TMessageKind kind) {
    Messages.push_back({text, kind});
}

// Records each question before answering, so a test can check what was asked and in which order;
// queued answers are used once each, front first.
TAnswer TScriptedPlatformServices::Ask(const std::string& text, TButtons buttons, TMessageKind) {
    Questions.push_back({text, buttons});
    if (Answers.empty()) return DefaultAnswer;
    TAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

// Open and save dialogs draw from one queue; each dialog is recorded as it came in, and a nullopt
// entry or an empty queue cancels it without changing it.
bool TScriptedPlatformServices::RunDialog(TFileDialog& dialog) {
    Dialogs.push_back(dialog);
    if (DialogAnswers.empty()) return false;
    auto answer = DialogAnswers.front();
    DialogAnswers.pop_front();
    if (!answer) return false;
    dialog.FileName = answer->FileName;
    dialog.FilterIndex = answer->FilterIndex;
    return true;
}

bool TScriptedPlatformServices::RunOpenDialog(TFileDialog& dialog) { return RunDialog(dialog); }
bool TScriptedPlatformServices::RunSaveDialog(TFileDialog& dialog) { return RunDialog(dialog); }
std::string TScriptedPlatformServices::ClipboardText() { return Clipboard; }
void TScriptedPlatformServices::SetClipboardText(const std::string& text) { Clipboard = text; }
// Clears the SVG so that ClipboardSvg never belongs to an older picture.
void TScriptedPlatformServices::SetClipboardImage(const TImage& image) {
    ClipboardImage = image;
    ClipboardSvg.clear();
}
void TScriptedPlatformServices::SetClipboardPicture(const TImage& image, const std::string& svg) {
    ClipboardImage = image;
    ClipboardSvg = svg;
}
