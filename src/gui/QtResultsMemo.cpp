// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/QtResultsMemo.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <exception>
#include <string>
#include <string_view>

#include "app/PlatformServices.h"
#include "results/ResultsMemo.h"
#include "stats/Utf8.h"

namespace {

// Characters (not bytes) of a UTF-8 text: every byte that does not continue a character.
qsizetype CharacterCount(std::string_view text) {
    qsizetype count = 0;
    for (const char c : text)
        if (!IsUtf8Continuation(c)) ++count;
    return count;
}

}   // namespace

TQtResultsMemo::TQtResultsMemo(IPlatformServices& platform, QWidget* parent)
    : QAbstractScrollArea(parent), platform_(platform) {
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    UpdateScrollBars();
}

// A tail is kept only together with a memo, so LineView, which reads memo_ first, never runs with
// a tail but no memo; the selection goes back to the start of the text.
void TQtResultsMemo::SetMemo(const TResultsMemo* memo, const TResultsMemo* tail) {
    memo_ = memo;
    tail_ = memo ? tail : nullptr;
    anchor_ = cursor_ = TPosition{};
    selecting_ = false;
    // The widest line sets the horizontal scroll range: found once here, measured in pixels
    // whenever the font changes.
    longestLine_ = -1;
    longestCount_ = -1;
    measured_ = 0;
    MeasureNewLines();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    UpdateScrollBars();
    viewport()->update();
}

// Ties keep the earlier line, because only a strictly greater count replaces it. Example: with a
// longest count of 40, a 38-byte line returns at once; a 50-byte line holding 45 characters is
// counted and becomes the longest.
bool TQtResultsMemo::MeasureLine(qsizetype i, std::string_view line) {
    // A line has no more characters than bytes: most need no counting.
    if (static_cast<qsizetype>(line.size()) <= longestCount_) return false;
    const qsizetype characters = CharacterCount(line);
    if (characters <= longestCount_) return false;
    longestCount_ = characters;
    longestLine_ = i;
    return true;
}

void TQtResultsMemo::MeasureNewLines() {
    const qsizetype count = LineCount();
    // Lines kept as what makes them are not formed for this: the first few thousand are (a
    // list's lines are much alike), the others as they are drawn.
    qsizetype deferredFrom = count, deferredTo = count;
    if (memo_ && memo_->DeferredCount() > 0) {
        deferredFrom = static_cast<qsizetype>(memo_->DeferredBegin());
        deferredTo = deferredFrom + static_cast<qsizetype>(memo_->DeferredCount());
    }
    for (qsizetype i = measured_; i < count; ++i) {
        if (i >= deferredFrom + MeasuredDeferredLines && i < deferredTo) {
            i = deferredTo - 1;
            continue;
        }
        MeasureLine(i, LineView(i));
    }
    // Lines passed over in the deferred block count as looked at; paintEvent measures them only
    // when they are drawn.
    measured_ = count;
}

void TQtResultsMemo::LinesAdded() {
    if (tail_) {
        // Lines before a tail move it down: the longest line is looked for again.
        longestLine_ = longestCount_ = -1;
        measured_ = 0;
    }
    const qsizetype before = measured_;
    MeasureNewLines();
    UpdateScrollBars();
    // The text drawn changes only when the view reaches past the lines it had.
    if (tail_ || FirstVisibleLine() + VisibleLines() >= before) viewport()->update();
}

qsizetype TQtResultsMemo::LineCount() const {
    return (memo_ ? static_cast<qsizetype>(memo_->LineCount()) : 0) +
           (tail_ ? static_cast<qsizetype>(tail_->LineCount()) : 0);
}

// Callers keep line within [0, LineCount()); any line at all implies memo_ is set.
std::string_view TQtResultsMemo::LineView(qsizetype line) const {
    const std::size_t i = static_cast<std::size_t>(line);
    const std::size_t own = memo_->LineCount();
    return i < own ? memo_->Line(i) : tail_->Line(i - own);
}

QString TQtResultsMemo::LineText(qsizetype line) const {
    // Out of range (also -1 from an empty text) gives an empty line rather than reading past the
    // memos.
    if (line < 0 || line >= LineCount()) return QString();
    try {
        const std::string_view text = LineView(line);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const std::exception&) {
        return QString();   // out of memory forming the line: it shows empty
    }
}

QString TQtResultsMemo::toPlainText() const {
    if (!memo_) return QString();
    try {
        std::string text;
        memo_->AppendText(text, "\n");
        if (tail_) tail_->AppendText(text, "\n");
        // Every line ends with '\n'; the last one's is left out.
        if (!text.empty()) text.pop_back();
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const std::exception&) {
        return QString();
    }
}

QString TQtResultsMemo::TextBetween(TPosition from, TPosition to) const {
    if (to < from) std::swap(from, to);
    QString text;
    for (qsizetype line = from.Line; line <= to.Line && line < LineCount(); ++line) {
        const QString whole = LineText(line);
        const qsizetype begin = line == from.Line ? std::min(from.Column, whole.size()) : 0;
        const qsizetype end = line == to.Line ? std::min(to.Column, whole.size()) : whole.size();
        if (line > from.Line) text += QLatin1Char('\n');
        text += whole.mid(begin, std::max<qsizetype>(0, end - begin));
    }
    return text;
}

QString TQtResultsMemo::SelectedText() const {
    return HasSelection() ? TextBetween(anchor_, cursor_) : QString();
}

void TQtResultsMemo::Select(TPosition anchor, TPosition cursor) {
    anchor_ = anchor;
    cursor_ = cursor;
    viewport()->update();
}

void TQtResultsMemo::selectAll() {
    // It runs first so that LineCount and the last line's text include the lines still to come.
    if (BeforeWholeText) BeforeWholeText();
    const qsizetype last = LineCount() - 1;
    if (last < 0) {
        Select({}, {});
        return;
    }
    // The end column is the last line's length in UTF-16 units, so the whole last line is
    // selected.
    Select({0, 0}, {last, LineText(last).size()});
}

void TQtResultsMemo::Copy() const {
    if (HasSelection()) platform_.SetClipboardText(SelectedText().toStdString());
}

// At least 1, so the divisions by LineHeight in VisibleLines and PositionAt never divide by zero.
int TQtResultsMemo::LineHeight() const { return std::max(1, QFontMetrics(font()).lineSpacing()); }

int TQtResultsMemo::VisibleLines() const {
    // Example: a viewport 404 pixels tall with a line spacing of 20 holds (404 - 4) / 20 = 20
    // lines.
    return std::max(1, (viewport()->height() - Margin) / LineHeight());
}

qsizetype TQtResultsMemo::FirstVisibleLine() const { return verticalScrollBar()->value(); }

void TQtResultsMemo::UpdateScrollBars() {
    const QFontMetrics metrics(font());
    // Only the line with the most characters is measured in pixels, so the width is that line's
    // width, not necessarily the widest line's.
    textWidth_ = longestLine_ >= 0 ? metrics.horizontalAdvance(LineText(longestLine_)) : 0;
    // A scroll bar counts lines; its range fits an int, and a longer text keeps its last lines
    // out of reach rather than wrapping around.
    const qsizetype lastTop = std::max<qsizetype>(0, LineCount() - VisibleLines());
    // Example: 100 lines with 20 visible give a range of 0 to 80, so the last line can reach the
    // bottom of the view.
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<qsizetype>(lastTop, INT_MAX)));
    verticalScrollBar()->setPageStep(VisibleLines());
    verticalScrollBar()->setSingleStep(1);
    // The horizontal range is the text width beyond the room between the two margins, in pixels.
    const int room = viewport()->width() - 2 * Margin;
    horizontalScrollBar()->setRange(0, std::max(0, textWidth_ - room));
    horizontalScrollBar()->setPageStep(std::max(1, room));
    // One step moves by the width of a digit.
    horizontalScrollBar()->setSingleStep(std::max(1, metrics.horizontalAdvance(QLatin1Char('0'))));
}

TQtResultsMemo::TPosition TQtResultsMemo::PositionAt(QPoint point) const {
    if (LineCount() == 0) return {};
    const qsizetype row = (point.y() - Margin) < 0 ? -1 : (point.y() - Margin) / LineHeight();
    const qsizetype line = std::clamp<qsizetype>(FirstVisibleLine() + row, 0, LineCount() - 1);
    const QString text = LineText(line);
    const QFontMetrics metrics(font());
    // x is taken in text coordinates: the margin removed and the horizontal scroll added.
    const int x = point.x() - Margin + horizontalScrollBar()->value();
    // The character boundary nearest to x.
    int left = 0;
    // Example: characters 8 pixels wide with x = 3 give column 0 (3 < 0 + 4), and x = 5 gives
    // column 1.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int width = metrics.horizontalAdvance(text.at(i));
        if (x < left + width / 2) return {line, i};
        left += width;
    }
    return {line, text.size()};
}

void TQtResultsMemo::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int height = LineHeight();
    const int x0 = Margin - horizontalScrollBar()->value();
    const qsizetype first = FirstVisibleLine();
    // The +1 takes in a line partly visible at the bottom; with no lines, last is -1 and nothing
    // is drawn.
    const qsizetype last = std::min(LineCount() - 1, first + viewport()->height() / height + 1);
    TPosition from = anchor_, to = cursor_;
    if (to < from) std::swap(from, to);
    const QPalette& colours = palette();
    // Set when a line drawn here became the longest, so that the scroll range widens; the update
    // is queued rather than made inside the paint event.
    bool longer = false;
    for (qsizetype line = first; line <= last; ++line) {
        const int top = Margin + static_cast<int>(line - first) * height;
        // A line is measured again only when it has more UTF-16 units than the longest count; a
        // line cannot have more characters than units, so the others cannot be longer.
        const QString text = LineText(line);
        // A line formed only now can be the longest yet.
        if (text.size() > longestCount_) longer = MeasureLine(line, text.toStdString()) || longer;
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(x0, top + metrics.ascent(), text);
        if (!HasSelection() || line < from.Line || line > to.Line) continue;
        // The selected part drawn again over its highlight; a selected line end shows as the
        // width of one blank.
        const qsizetype begin = line == from.Line ? std::min(from.Column, text.size()) : 0;
        const qsizetype end = line == to.Line ? std::min(to.Column, text.size()) : text.size();
        // The highlight starts at the pixel width of the unselected part before it.
        const int left = x0 + metrics.horizontalAdvance(text.left(begin));
        const QString part = text.mid(begin, end - begin);
        int width = metrics.horizontalAdvance(part);
        // A line before the selection's last line has its end selected.
        if (line < to.Line) width += metrics.horizontalAdvance(QLatin1Char(' '));
        painter.fillRect(QRect(left, top, width, height), colours.color(QPalette::Highlight));
        painter.setPen(colours.color(QPalette::HighlightedText));
        painter.drawText(left, top + metrics.ascent(), part);
    }
    // The scroll range widens to it after this drawing.
    if (longer)
        QMetaObject::invokeMethod(
            this, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
}

void TQtResultsMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the visible lines, the vertical page and the horizontal room.
    UpdateScrollBars();
}

void TQtResultsMemo::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollBars();
        // A new font changes the line height and every pixel width, and with them both ranges.
        viewport()->update();
    }
}

void TQtResultsMemo::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::MoveToStartOfDocument)) {
        // The start and the end of the document only scroll; the selection stays.
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    } else if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);   // arrows and page keys scroll
        return;
    }
    event->accept();
}

void TQtResultsMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TPosition at = PositionAt(event->position().toPoint());
    // Shift extends the selection from the anchor kept; a plain click puts both ends at the point.
    if (event->modifiers() & Qt::ShiftModifier)
        Select(anchor_, at);
    else
        Select(at, at);
    // Only a drag that began with a left press here moves the selection's end.
    selecting_ = true;
}

void TQtResultsMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
    // Each move event past the top or the bottom scrolls by one line, so scrolling goes as fast as
    // the mouse moves.
    const QPoint point = event->position().toPoint();
    // Dragging past an edge scrolls towards it.
    if (point.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (point.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    Select(anchor_, PositionAt(point));
}

void TQtResultsMemo::mouseReleaseEvent(QMouseEvent* event) {
    // The selection stays after release; only further moves stop changing it.
    if (event->button() == Qt::LeftButton) selecting_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TQtResultsMemo::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // Copy is offered only with a selection; Select All is always offered.
    QAction* copy = menu.addAction("Copy", this, [this] { Copy(); });
    copy->setEnabled(HasSelection());
    menu.addAction("Select All", this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

// The viewport is not scrolled pixel by pixel: paintEvent draws from the scroll bar values, so a
// repaint is enough.
void TQtResultsMemo::scrollContentsBy(int, int) { viewport()->update(); }
