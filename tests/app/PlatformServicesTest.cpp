// SPDX-License-Identifier: GPL-3.0-or-later
// Platform services are handed to the document that uses them: each document asks, tells and
// copies through its own, and the scripted services answer in the order they were given.
#include <gtest/gtest.h>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

TEST(PlatformServices, ScriptedServicesRecordAndAnswerInOrder) {
    TScriptedPlatformServices script;
    IPlatformServices& services = script;
    script.Answers = {TAnswer::No};
    services.ShowMessage("first", TMessageKind::Information);
    EXPECT_EQ(services.Ask("Save changes?", TButtons::YesNoCancel, TMessageKind::Warning),
              TAnswer::No);
    EXPECT_EQ(services.Ask("again", TButtons::YesNo, TMessageKind::Warning), TAnswer::Cancel);
    EXPECT_EQ(script.MessageTexts(), std::vector<std::string>{"first"});
    ASSERT_EQ(script.Questions.size(), 2u);
    TFileDialog dialog;
    EXPECT_FALSE(services.RunSaveDialog(dialog));
    script.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{"/tmp/x.csv", 2});
    EXPECT_TRUE(services.RunOpenDialog(dialog));
    EXPECT_EQ(dialog.FileName, "/tmp/x.csv");
    EXPECT_EQ(dialog.FilterIndex, 2);
}

TEST(PlatformServices, EachDocumentUsesOnlyItsOwnServices) {
    TScriptedPlatformServices first, second;
    TDocument one(first), two(second);
    EXPECT_EQ(&one.Platform(), &first);

    // A refused open is told by the document that tried it, and by no other.
    TTempFolder dir;
    WriteBytes(dir.File("data.xyz"), "1 2 3\n");
    EXPECT_FALSE(one.OpenTextFile(dir.File("data.xyz")));
    EXPECT_FALSE(first.Messages.empty());
    EXPECT_TRUE(second.Messages.empty());

    // The clipboard too: a copy lands in the copying document's services.
    two.Sheet.SetCell(1, TSheet::FixedRows, "2.5");
    // A window whose grid has that one cell selected.
    struct TOneCellView : IDocumentView {
        TGridRect Selection() const override {
            return {1, TSheet::FixedRows, 1, TSheet::FixedRows};
        }
    } view;
    two.SetView(&view);
    two.Copy1Click();
    two.SetView(nullptr);
    EXPECT_EQ(second.Clipboard, "2.5\r\n");
    EXPECT_TRUE(first.Clipboard.empty());
}
