// SPDX-License-Identifier: GPL-3.0-or-later
// The services that the document and the windows ask of the desktop: message boxes, questions,
// file dialogs and the clipboard. The desktop program makes a Qt implementation, the command
// line one that writes to standard error, and the tests a scripted one, and each hands its own
// to the document and the windows it creates; nothing in the core opens a modal box.
#pragma once

#include <string>
#include <vector>

#include "graph/Image.h"
#include "stats/Messages.h"

enum class TButtons { OK, YesNo, YesCancel, YesNoCancel };
enum class TAnswer { OK, Yes, No, Cancel };

// State of an open or save dialog, in and out: Filter holds "caption|pattern" pairs joined by
// '|' ("Varidex (*.vrz)|*.vrz|Comma delimited (*.csv)|*.csv"); FilterIndex counts from 1.
struct TFileDialog {
    std::string Title;
    std::string Filter;
    int FilterIndex = 1;
    std::string FileName;
    std::string InitialDir;
    std::string DefaultExt;
};

class IPlatformServices {
public:
    virtual ~IPlatformServices() = default;

    // A modal box with one OK button.
    virtual void ShowMessage(const std::string& text, TMessageKind kind) = 0;
    // A modal question; returns the button chosen (Cancel when the box was closed).
    virtual TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) = 0;
    // File dialogs; false when cancelled. On true, FileName and FilterIndex hold the choice.
    virtual bool RunOpenDialog(TFileDialog& dialog) = 0;
    virtual bool RunSaveDialog(TFileDialog& dialog) = 0;

    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual void SetClipboardImage(const TImage& image) = 0;
    // A picture in two forms at once: the bitmap, and the same drawing as an SVG document
    // (image/svg+xml) for programs that paste vectors. Without SVG support, the bitmap alone.
    virtual void SetClipboardPicture(const TImage& image, const std::string& /*svg*/) {
        SetClipboardImage(image);
    }

    // Each message of the list in turn, in order.
    void ShowMessages(const TMessages& messages) {
        for (const TMessage& message : messages) ShowMessage(message.Text, message.Kind);
    }
};

// Writes messages to standard error, one per line; questions get a fixed answer, dialogs are
// cancelled and the clipboard is private to the object.
class TConsolePlatformServices : public IPlatformServices {
public:
    TAnswer Answer = TAnswer::Cancel;

    void ShowMessage(const std::string& text, TMessageKind kind) override;
    TAnswer Ask(const std::string& text, TButtons buttons, TMessageKind kind) override;
    bool RunOpenDialog(TFileDialog& dialog) override;
    bool RunSaveDialog(TFileDialog& dialog) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void SetClipboardImage(const TImage& image) override;

private:
    std::string clipboard_;
};
