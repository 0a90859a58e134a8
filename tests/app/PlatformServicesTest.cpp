// The scripted services installed by tests replace the console ones and restore them.
#include <gtest/gtest.h>

#include "app/ScriptedPlatformServices.h"

TEST(PlatformServices, ScriptedServicesRecordAndAnswerInOrder) {
    IPlatformServices* before = &Platform();
    {
        TScriptedPlatformServices script;
        EXPECT_EQ(&Platform(), &script);
        script.Answers = {TAnswer::No};
        Platform().ShowMessage("first", TMessageKind::Information);
        EXPECT_EQ(Platform().Ask("Save changes?", TButtons::YesNoCancel, TMessageKind::Warning),
                  TAnswer::No);
        EXPECT_EQ(Platform().Ask("again", TButtons::YesNo, TMessageKind::Warning), TAnswer::Cancel);
        EXPECT_EQ(script.MessageTexts(), std::vector<std::string>{"first"});
        ASSERT_EQ(script.Questions.size(), 2u);
        TFileDialog dialog;
        EXPECT_FALSE(Platform().RunSaveDialog(dialog));
        script.DialogAnswers.push_back(TScriptedPlatformServices::TDialogAnswer{"/tmp/x.csv", 2});
        EXPECT_TRUE(Platform().RunOpenDialog(dialog));
        EXPECT_EQ(dialog.FileName, "/tmp/x.csv");
        EXPECT_EQ(dialog.FilterIndex, 2);
    }
    EXPECT_EQ(&Platform(), before);
}
