// SPDX-License-Identifier: GPL-3.0-or-later
// Platform services of the desktop program: Qt message boxes, file dialogs and clipboard.
#pragma once

#include <QWidget>

#include "app/PlatformServices.h"

class TQtPlatformServices : public IPlatformServices {
public:
    // Boxes and dialogs are parented to the active window.
    void ShowMessage(const std::string& text, TMessageKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) override;
    bool RunOpenDialog(TFileDialog& dialog) override;
    bool RunSaveDialog(TFileDialog& dialog) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void SetClipboardImage(const TImage& image) override;
    void SetClipboardPicture(const TImage& image, const std::string& svg) override;
};

// Qt name filters ("Varidex (*.vrz)") from a "caption|pattern|caption|pattern" filter.
QStringList QtNameFilters(const std::string& filter);
