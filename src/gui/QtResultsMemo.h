// SPDX-License-Identifier: GPL-3.0-or-later
// The read-only text area of the results window. It draws the lines of a TResultsMemo straight
// from the memo, only those in view, so that a report of half a million comparison lines shows
// at once and costs no second copy of its text (a memo that keeps a list as what makes its
// lines forms only the blocks drawn). Text can be selected with the
// mouse (or all of it) and copied; the scroll bars, wheel and page keys scroll as in any text
// area.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <string_view>

class IPlatformServices;
class TResultsMemo;

class TQtResultsMemo : public QAbstractScrollArea {
    Q_OBJECT
public:
    // platform receives the copied text; it outlives the view.
    explicit TQtResultsMemo(IPlatformServices& platform, QWidget* parent = nullptr);

    // Shows the lines of memo (nullptr: none), followed by those of tail when given, from the
    // top, without a selection. The view reads the memos whenever it paints; call again after
    // either has changed.
    void SetMemo(const TResultsMemo* memo, const TResultsMemo* tail = nullptr);
    // Lines were appended to the memo shown (without a tail): the scroll range grows to them,
    // and the view, the top line and the selection stay.
    void LinesAdded();
    // Called before anything that takes the whole text (select all): lines still to come
    // are all made first.
    std::function<void()> BeforeWholeText;

    // A position in the text: line from 0 and character (UTF-16 unit) in that line from 0.
    struct TPosition {
        qsizetype Line = 0;
        qsizetype Column = 0;
        bool operator==(const TPosition&) const = default;
        bool operator<(const TPosition& o) const {
            return Line < o.Line || (Line == o.Line && Column < o.Column);
        }
    };

    qsizetype LineCount() const;
    QString LineText(qsizetype line) const;
    // Every line, joined by '\n'.
    QString toPlainText() const;
    bool isReadOnly() const { return true; }

    bool HasSelection() const { return !(anchor_ == cursor_); }
    // The selection's ends: where it started and where the cursor is.
    TPosition Anchor() const { return anchor_; }
    TPosition Cursor() const { return cursor_; }
    // The selected text, lines joined by '\n'.
    QString SelectedText() const;
    void Select(TPosition anchor, TPosition cursor);
    void selectAll();
    // The selection to the clipboard (through the platform services); nothing without one.
    void Copy() const;

    // The text position under a point of the viewport (clamped to the text).
    TPosition PositionAt(QPoint point) const;
    // The first line shown at the top.
    qsizetype FirstVisibleLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    static constexpr int Margin = 4;   // blank pixels left of and above the text
    int LineHeight() const;
    int VisibleLines() const;   // whole lines that fit the viewport
    void UpdateScrollBars();
    // The longest line among those not yet looked at; of the lines a memo keeps as what makes
    // them, only the first MeasuredDeferredLines (the others when they are drawn).
    void MeasureNewLines();
    static constexpr qsizetype MeasuredDeferredLines = 4096;
    // Line i (its text given) taken as the longest when it is longer than the longest so far;
    // whether it was.
    bool MeasureLine(qsizetype i, std::string_view line);
    QString TextBetween(TPosition from, TPosition to) const;

    // Line i of the memo and then of the tail, as kept (UTF-8).
    std::string_view LineView(qsizetype line) const;

    IPlatformServices& platform_;
    const TResultsMemo* memo_ = nullptr;
    const TResultsMemo* tail_ = nullptr;
    qsizetype longestLine_ = -1;    // the line with the most characters (-1: none)
    qsizetype longestCount_ = -1;   // its characters
    qsizetype measured_ = 0;        // lines looked at for the longest one
    int textWidth_ = 0;             // pixels of that line
    TPosition anchor_, cursor_;
    bool selecting_ = false;
};
