// SPDX-License-Identifier: GPL-3.0-or-later
// Platform services for tests: records every message and question, answers questions and
// file dialogs from queues, and keeps the clipboard in memory. A test hands it to the document
// or the windows it creates.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/PlatformServices.h"

class TScriptedPlatformServices : public IPlatformServices {
public:
    struct TMessage {
        std::string Text;
        TMessageKind Kind;
    };
    struct TQuestion {
        std::string Text;
        TButtons Buttons;
    };
    // A scripted dialog answer: nullopt cancels the dialog.
    struct TDialogAnswer {
        std::string FileName;
        int FilterIndex = 1;
    };

    TScriptedPlatformServices() = default;
    TScriptedPlatformServices(const TScriptedPlatformServices&) = delete;
    TScriptedPlatformServices& operator=(const TScriptedPlatformServices&) = delete;

    std::vector<TMessage> Messages;
    std::vector<TQuestion> Questions;
    std::deque<TAnswer> Answers;   // next answers; when empty, DefaultAnswer
    TAnswer DefaultAnswer = TAnswer::Cancel;
    std::deque<std::optional<TDialogAnswer>> DialogAnswers;   // when empty, dialogs cancel
    std::vector<TFileDialog> Dialogs;                         // every dialog as it was shown
    std::string Clipboard;
    std::optional<TImage> ClipboardImage;
    std::string ClipboardSvg;   // the SVG put beside the last picture

    // The texts of the messages shown so far, in order.
    std::vector<std::string> MessageTexts() const;

    void ShowMessage(const std::string& text, TMessageKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) override;
    bool RunOpenDialog(TFileDialog& dialog) override;
    bool RunSaveDialog(TFileDialog& dialog) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void SetClipboardImage(const TImage& image) override;
    void SetClipboardPicture(const TImage& image, const std::string& svg) override;

private:
    bool RunDialog(TFileDialog& dialog);
};
