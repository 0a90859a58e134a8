// SPDX-License-Identifier: GPL-3.0-or-later
// The results text area: lines drawn from the memo's buffer, selection by mouse and keys,
// copying through the platform services, scrolling a long report, and a new memo replacing the
// old view.
#include <gtest/gtest.h>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <string>

#include "app/ScriptedPlatformServices.h"
#include "gui/QtResultsMemo.h"
#include "results/ResultsMemo.h"

namespace {

class ResultsMemoView : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(400, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // A point inside the given line (from the top of the view) at the given character, on the
    // left edge of that character.
    QPoint At(int row, int column) const {
        const QFontMetrics metrics(view.font());
        return QPoint(4 + column * metrics.horizontalAdvance(QLatin1Char('0')) + 1,
                      4 + row * metrics.lineSpacing() + metrics.lineSpacing() / 2);
    }

    TScriptedPlatformServices platform;
    TQtResultsMemo view{platform};
    TResultsMemo memo;
};

}   // namespace

TEST_F(ResultsMemoView, ShowsTheMemoLinesAndTheirText) {
    EXPECT_EQ(view.LineCount(), 0);
    EXPECT_TRUE(view.toPlainText().isEmpty());
    memo.Add("ANOVA: Design 1 Between Subject Factor");
    memo.Add("");
    memo.Add("[niño]vs[straße] t(6)=4.67");
    view.SetMemo(&memo);
    EXPECT_EQ(view.LineCount(), 3);
    EXPECT_EQ(view.LineText(2), QString::fromUtf8("[niño]vs[straße] t(6)=4.67"));
    EXPECT_EQ(view.toPlainText(),
              QString::fromUtf8(
                  "ANOVA: Design 1 Between Subject Factor\n\n[niño]vs[straße] t(6)=4.67"));
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_FALSE(view.grab().isNull());
}

TEST_F(ResultsMemoView, MouseSelectionIsCopiedWithTheKeys) {
    view.setFont(QFont("Liberation Mono", 10));
    memo.Add("first line");
    memo.Add("[\xC3\xB1]vs[b] t(9)=1.00");   // a two-byte character counts as one
    view.SetMemo(&memo);

    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(0, 6));
    QTest::mouseMove(view.viewport(), At(1, 4));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 4));
    EXPECT_EQ(view.SelectedText(), QString::fromUtf8("line\n[ñ]v"));

    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform.Clipboard, "line\n[\xC3\xB1]v");

    // A drag backwards selects the same way; Shift+click extends from the anchor.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, At(1, 3));
    EXPECT_FALSE(view.HasSelection());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, At(0, 0));
    EXPECT_EQ(view.SelectedText(), QString::fromUtf8("first line\n[ñ]"));

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view.SelectedText(), view.toPlainText());
    EXPECT_FALSE(view.grab().isNull());   // the highlight drawn

    // Without a selection, Copy leaves the clipboard alone.
    platform.Clipboard = "kept";
    view.Select({}, {});
    view.Copy();
    EXPECT_EQ(platform.Clipboard, "kept");
}

TEST_F(ResultsMemoView, LongReportsScrollByPageAndToTheEnds) {
    for (int i = 0; i < 200000; ++i)
        memo.Add("[a" + std::to_string(i) + "]vs[b] t(99)=0.83  p< 0.4065");
    view.resize(150, 200);   // narrower than the lines
    view.SetMemo(&memo);
    EXPECT_EQ(view.LineCount(), 200000);
    EXPECT_EQ(view.FirstVisibleLine(), 0);

    QTest::keyClick(&view, Qt::Key_PageDown);
    const qsizetype page = view.FirstVisibleLine();
    EXPECT_GT(page, 1);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    // The last line is in view, at the bottom.
    const qsizetype lastTop = view.FirstVisibleLine();
    EXPECT_EQ(lastTop, view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.PositionAt(QPoint(5, view.viewport()->height() - 2)).Line, 199999);
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.FirstVisibleLine(), 0);

    // The widest line sets the horizontal range.
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);

    // A new memo starts at the top without the old selection.
    view.verticalScrollBar()->setValue(5000);
    view.selectAll();
    TResultsMemo small;
    small.Add("one");
    view.SetMemo(&small);
    EXPECT_EQ(view.FirstVisibleLine(), 0);
    EXPECT_FALSE(view.HasSelection());
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    view.SetMemo(nullptr);
    EXPECT_EQ(view.LineCount(), 0);
    EXPECT_FALSE(view.grab().isNull());
}
