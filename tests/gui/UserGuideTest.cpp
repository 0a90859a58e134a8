// SPDX-License-Identifier: GPL-3.0-or-later
// What a newcomer meets first: a missing file named at start says so, File > Open example
// opens the installed examples, Help > User guide (F1) shows the guide, the windows have
// the program's icon.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <memory>
#include <string>
#include <vector>

#include "app/ScriptedPlatformServices.h"
#include "gui/MainForm.h"
#include "gui/QtProgram.h"
#include "gui/QtUserGuide.h"
#include "support/TempFolder.h"

namespace {

class UserGuideTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& arguments = {}) {
        windows = std::make_unique<TProgramWindows>(platform, arguments, std::string());
        form = windows->MainForm.get();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QCoreApplication::processEvents();
    }

    TScriptedPlatformServices platform;
    TTempFolder dir;
    std::unique_ptr<TProgramWindows> windows;
    TMainForm* form = nullptr;
};

TEST_F(UserGuideTest, AMissingFileNamedAtStartGetsItsMessage) {
    const std::string missing = dir.File("none.vrz");
    Start({missing});
    ASSERT_EQ(platform.Messages.size(), 1u);
    EXPECT_EQ(platform.Messages[0].Text, "No such data file: " + missing);
    EXPECT_EQ(platform.Messages[0].Kind, TMessageKind::Error);
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(UserGuideTest, OpenExampleListsTheExamplesAndOpensOne) {
    Start();
    const std::vector<std::string> examples = ExampleFiles();
    ASSERT_GE(examples.size(), 4u);
    std::vector<std::string> captions;
    QAction* plants = nullptr;
    for (QAction* item : form->OpenExample1->actions()) {
        captions.push_back(item->text().toStdString());
        if (item->text() == "plant-growth.vrz") plants = item;
    }
    ASSERT_EQ(captions.size(), examples.size());
    ASSERT_NE(plants, nullptr);
    plants->trigger();
    EXPECT_EQ(form->windowTitle().toStdString(), "Varidex: plant-growth.vrz");
    EXPECT_EQ(form->Document.Sheet.ColCount(), 4);   // the label column and three groups
    EXPECT_TRUE(platform.Messages.empty());
}

std::vector<QTextBrowser*> GuideWindows() {
    std::vector<QTextBrowser*> guides;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "UserGuide") guides.push_back(qobject_cast<QTextBrowser*>(w));
    return guides;
}

TEST_F(UserGuideTest, F1ShowsTheGuide) {
    Start();
    QTest::keyClick(form, Qt::Key_F1);
    QCoreApplication::processEvents();
    QTextBrowser* guide = GuideWindows().empty() ? nullptr : GuideWindows().front();
    if (UserGuidePath().empty()) {
        // A build without the HTML guide says so.
        EXPECT_EQ(guide, nullptr);
        ASSERT_EQ(platform.Messages.size(), 1u);
        EXPECT_NE(platform.Messages[0].Text.find("not installed"), std::string::npos);
        return;
    }
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_NE(guide->toPlainText().indexOf("Reading the results"), -1);
    // Asked again, the same window comes forward.
    QTest::keyClick(form, Qt::Key_F1);
    QCoreApplication::processEvents();
    EXPECT_EQ(GuideWindows(), std::vector<QTextBrowser*>{guide});
    guide->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(GuideWindows().empty());
    // Closed, it is made anew; and it goes with the program's windows.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_F1);
    QCoreApplication::processEvents();
    ASSERT_EQ(GuideWindows().size(), 1u);
    windows.reset();
    EXPECT_TRUE(GuideWindows().empty());
}

}   // namespace
