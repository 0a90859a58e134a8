// SPDX-License-Identifier: GPL-3.0-or-later
// The ini file: format kept on rewrite, value readers, encodings, hostile input and safe saving.
#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

#include "prefs/IniFile.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"

// The writer changes only the line of the value it writes. An unchanged value leaves its line as
// it was, spaces round the equals sign included. A new key goes right after the last key of its
// section, ahead of the blank line and comment that lead into the next section. A section or key
// found in another letter case is reused with the file's spelling. A new section goes at the end
// of the text. Foreign sections and lines that are neither key nor section stay where they were.
TEST(IniFile, RewriteKeepsOrderCommentsAndForeignContent) {
    TIniFile ini;
    ini.LoadFromText(
        "; written by hand\n"
        "[INT]\n"
        "GridHt = 480\n"
        "Other=x\n"
        "\n"
        "; the fonts follow\n"
        "[Foreign]\n"
        "a=1\n"
        "garbage line\n"
        "[bool]\n"
        "grid=1\n");
    ini.WriteString("INT", "GridHt", "480");    // unchanged: line kept byte for byte
    ini.WriteString("INT", "GridWid", "640");   // new key: after the section's last key
    ini.WriteString("BOOL", "Grid", "0");       // other letter case: same key, spelling kept
    ini.WriteString("BOOL", "Square", "1");
    ini.WriteString("GRAPH", "FNTID", "Arial");   // new section: at the end
    // Other already has a line, so it is rewritten in place above GridWid, which was added by an
    // earlier write. Its line had no spaces, so none are added.
    ini.WriteString("INT", "Other", "y z");
    EXPECT_EQ(ini.SaveToText(),
              "; written by hand\n"
              "[INT]\n"
              "GridHt = 480\n"
              "Other=y z\n"
              "GridWid=640\n"
              "\n"
              "; the fonts follow\n"
              "[Foreign]\n"
              "a=1\n"
              "garbage line\n"
              "[bool]\n"
              "grid=0\n"
              "Square=1\n"
              "[GRAPH]\n"
              "FNTID=Arial\n");
    // Names come in file order with the file's spelling, and the section made by a write comes
    // last.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"INT", "Foreign", "bool", "GRAPH"}));
}

// A key above any section belongs to none. When a key appears twice, the first one wins. A line
// starting with a semicolon is a comment. The [ s ] block is not searched for j under S.
TEST(IniFile, ReadsTrimmedValuesFromTheFirstSectionAndKeyOfAName) {
    TIniFile ini;
    ini.LoadFromText(
        "top=no section\n"
        "[S]\n"
        "k =  v w  \n"
        "k=second\n"
        ";k=comment\n"
        "=nameless\n"
        "[ s ]\n"
        "j=later section\n"
        "[T]\n"
        "empty=\n");
    // Both the key's trailing blank and the value's outer blanks are trimmed; the blank inside the
    // value is kept.
    EXPECT_EQ(ini.ReadValue("S", "k"), "v w");
    EXPECT_EQ(ini.ReadValue("s", "K"), "v w");
    EXPECT_EQ(ini.ReadValue("S", "j"), std::nullopt);   // only the first [S] is looked at
    // A present but empty value reads as an empty string, not as missing; the value readers below
    // depend on telling these apart.
    EXPECT_EQ(ini.ReadValue("T", "empty"), "");
    EXPECT_EQ(ini.ReadValue("T", "k"), std::nullopt);
    EXPECT_EQ(ini.ReadValue("U", "k"), std::nullopt);
    // top sits above every section, so no section S holds it and the default comes back.
    EXPECT_EQ(ini.ReadString("S", "top", "dflt"), "dflt");
    // Writing a changed value keeps the blanks in front of it.
    ini.WriteString("S", "k", "new");
    // Only the value part of the first k is replaced. Its prefix "k =  " stays, and the duplicate
    // k below it is untouched.
    EXPECT_NE(ini.SaveToText().find("k =  new\nk=second\n"), std::string::npos);
}

// Each row is one value placed under the same key in [BOOL], [INT] and [STR], so that each reader
// finds it in its own section. A missing or empty value gives the default to both the bool and int
// readers. Every row that reads true begins with the digit 1. Every other non-empty value reads
// false, "true" and "yes" included. An integer must be a whole trimmed text of an optional sign
// and decimal digits that fits in an int. Anything else, such as 12a, 3.5, 0x10 or a value one
// past the int range, gives the default.
TEST(IniFile, ValueReaders) {
    struct Case {
        const char* value;   // nullptr: key missing
        bool asBool;         // with default true
        int asInt;           // with default -99
    };
    const Case cases[] = {
        {nullptr, true, -99},
        {"", true, -99},
        {"1", true, 1},
        {"10", true, 10},
        {"0", false, 0},
        {"true", false, -99},
        {"yes", false, -99},
        {"  7 ", false, 7},
        {"-12", false, -12},
        {"+3", false, 3},
        {"12a", true, -99},
        {"3.5", false, -99},
        {"0x10", false, -99},
        {"- 4", false, -99},
        {"+-4", false, -99},
        {"+", false, -99},
        {"2147483647", false, 2147483647},
        {"-2147483648", false, -2147483647 - 1},
        {"2147483648", false, -99},
        {"99999999999999999999", false, -99},
    };
    for (const Case& c : cases) {
        // With no value the three sections still exist but hold no key k, so the readers see a
        // missing key, not a missing section.
        std::string text = "[BOOL]\n[INT]\n[STR]\n";
        if (c.value) {
            const std::string v = c.value;
            text = "[BOOL]\nk=" + v + "\n[INT]\nk=" + v + "\n[STR]\nk=" + v + "\n";
        }
        TIniFile ini;
        ini.LoadFromText(text);
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        // In both cases the readers fall back to their defaults. The second bool check flips the
        // default to false to show this.
        const bool usesDefault = !c.value || !*c.value;
        EXPECT_EQ(ReadBoolKey(ini, "k", true), c.asBool);
        EXPECT_EQ(ReadBoolKey(ini, "k", false), usesDefault ? false : c.asBool);
        EXPECT_EQ(ReadIntKey(ini, "k", -99), c.asInt);
        const std::string trimmed = ini.ReadString("STR", "k", "");
        // ReadStrKey gives the trimmed [STR] value, or its default when that value is empty.
        EXPECT_EQ(ReadStrKey(ini, "k", "dflt"), trimmed.empty() ? "dflt" : trimmed);
    }
    // Each reader looks in its own section only.
    TIniFile ini;
    // The key exists, but only in a section none of the readers uses, so all three give their
    // defaults.
    ini.LoadFromText("[OTHER]\nk=1\n");
    EXPECT_FALSE(ReadBoolKey(ini, "k", false));
    EXPECT_EQ(ReadIntKey(ini, "k", 5), 5);
    EXPECT_EQ(ReadStrKey(ini, "k", "d"), "d");
}

// The file's own line end is kept and used for inserted lines. A last line without an end gets one
// on save. A file with carriage returns only comes back byte for byte. A text made from nothing
// uses plain newlines.
TEST(IniFile, LineEndsAreKeptAndEveryKindIsRead) {
    TIniFile crlf;
    crlf.LoadFromText("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    EXPECT_EQ(crlf.ReadValue("A", "x"), "1");
    EXPECT_EQ(crlf.ReadValue("B", "y"), "2");
    crlf.WriteString("A", "z", "3");
    // z goes in after x and before the blank line, and the unterminated y=2 gains the file's CRLF.
    EXPECT_EQ(crlf.SaveToText(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");

    TIniFile cr;
    cr.LoadFromText("[A]\rx=1\r");
    EXPECT_EQ(cr.ReadValue("A", "x"), "1");
    EXPECT_EQ(cr.SaveToText(), "[A]\rx=1\r");

    TIniFile fresh;
    fresh.WriteString("A", "x", "1");
    EXPECT_EQ(fresh.SaveToText(), "[A]\nx=1\n");
}

// Each carriage return or newline byte in a written value becomes one space, so CRLF becomes two
// spaces. The [INT] inside the value therefore stays part of the value and never starts a section
// when read back.
TEST(IniFile, LineBreaksInAValueCannotAddLines) {
    TIniFile ini;
    ini.WriteString("STR", "MRU1", "/a\nb\r[INT]\r\nNodeSz=9");
    TIniFile back;
    back.LoadFromText(ini.SaveToText());
    EXPECT_EQ(back.SectionNames(), std::vector<std::string>{"STR"});
    EXPECT_EQ(back.ReadValue("STR", "MRU1"), "/a b [INT]  NodeSz=9");
}

// A leading byte order mark is dropped on load and never written back. A valid UTF-8 text keeps
// its bytes on save.
TEST(IniFile, ReadsUtf8OrLatin1AndWritesUtf8) {
    TIniFile utf8;
    utf8.LoadFromText("\xEF\xBB\xBF[STR]\nMRU1=/home/j\xC3\xBCrgen/\xE2\x82\xAC.vrz\n");
    EXPECT_EQ(utf8.ReadValue("STR", "MRU1"), "/home/j\xC3\xBCrgen/\xE2\x82\xAC.vrz");
    EXPECT_EQ(utf8.SaveToText(), "[STR]\nMRU1=/home/j\xC3\xBCrgen/\xE2\x82\xAC.vrz\n");

    // A doubled mark is dropped whole, so that the rewritten file reads the same.
    TIniFile twice;
    twice.LoadFromText("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n");
    EXPECT_EQ(twice.ReadValue("A", "x"), "1");
    EXPECT_EQ(twice.SaveToText(), "[A]\nx=1\n");

    // Not valid UTF-8, so every byte is a Latin-1 character.
    TIniFile latin1;
    latin1.LoadFromText("[STR]\nMRU1=/home/j\xFCrgen/caf\xE9.vrz\n");
    // Each byte from 0x80 up becomes a two-byte UTF-8 sequence, and ASCII bytes stay as they are.
    EXPECT_EQ(latin1.ReadValue("STR", "MRU1"), "/home/j\xC3\xBCrgen/caf\xC3\xA9.vrz");

    // A value written in Latin-1 is stored as UTF-8, so the rest of the file still reads as it is.
    utf8.WriteString("STR", "MRU2", "/caf\xE9");
    TIniFile reread;
    reread.LoadFromText(utf8.SaveToText());
    EXPECT_EQ(reread.ReadValue("STR", "MRU1"), "/home/j\xC3\xBCrgen/\xE2\x82\xAC.vrz");
    EXPECT_EQ(reread.ReadValue("STR", "MRU2"), "/caf\xC3\xA9");

    // Overlong forms, surrogates and truncated sequences are not UTF-8 either.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"}) {
        TIniFile ini;
        ini.LoadFromText("[S]\nk=" + bad + "\n");
        const std::string value = *ini.ReadValue("S", "k");
        EXPECT_EQ(value.size(), 2 * bad.size()) << "each byte becomes two";
    }
}

// The file is fuzzed: any bytes must load, and what is written must read back, also after
// the text went through a save and a load.
TEST(IniFile, ArbitraryBytesLoadAndWrittenValuesReadBack) {
    // A fixed seed makes every run produce the same 400 texts, so a failure printed below can be
    // reproduced.
    std::mt19937 random(20240607);
    // The pieces are the characters the parser treats specially, the section and key names that
    // the writes below use, a byte order mark, stray high bytes and a NUL byte.
    const std::string pieces[] = {"[",
                                  "]",
                                  "=",
                                  "\n",
                                  "\r",
                                  "\r\n",
                                  " ",
                                  "\t",
                                  ";",
                                  "#",
                                  "BOOL",
                                  "Grid",
                                  "INT",
                                  "\xEF\xBB\xBF",
                                  "\xFF",
                                  "\xC3",
                                  std::string(1, '\0'),
                                  "x"};
    // Each text has up to 59 parts; about one in four is a random byte, and the rest are pieces.
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i) {
            if (random() % 4 == 0)
                text += static_cast<char>(random() % 256);
            else
                text += pieces[random() % std::size(pieces)];
        }
        TIniFile ini;
        ini.LoadFromText(text);
        ini.WriteString("BOOL", "Grid", "0");
        ini.WriteString("INT", "GridWid", "640");
        // The section Grid and the key BOOL reuse the other writes' names in swapped roles. The
        // value holds an equals sign and must come back whole.
        ini.WriteString("Grid", "BOOL", "v=w");
        TIniFile again;
        again.LoadFromText(ini.SaveToText());
        // The values must read correctly both in the written object and in a copy loaded from its
        // saved text.
        for (const TIniFile* f : {&ini, &again}) {
            ASSERT_EQ(f->ReadValue("BOOL", "Grid"), "0") << testing::PrintToString(text);
            ASSERT_EQ(f->ReadValue("INT", "GridWid"), "640") << testing::PrintToString(text);
            ASSERT_EQ(f->ReadValue("Grid", "BOOL"), "v=w") << testing::PrintToString(text);
        }
        // A second save of the reloaded text matches the first, so save and load reach a fixed
        // point after one round.
        EXPECT_EQ(again.SaveToText(), ini.SaveToText());
    }
}

// The saved file keeps its 0640 permission bits. The folder holds only the ini file afterwards, so
// no temporary file is left behind.
TEST(IniFile, SaveReplacesTheFileWholeAndKeepsItsMode) {
    TTempFolder folder;
    const std::string path = folder.File("varidex.ini");
    WriteBytes(path, "[A]\nx=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    ini.WriteString("A", "x", "2");
    std::string error;
    ASSERT_TRUE(ini.SaveToFile(path, &error)) << error;
    EXPECT_EQ(ReadBytes(path), "[A]\nx=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // FolderNames gives one entry per line; the ini file is the only one.
    EXPECT_EQ(FolderNames(folder.Path()), "varidex.ini\n");

    // A link is followed: the file it names gets the text, the link stays.
    const std::string link = folder.File("link.ini");
    // Saving through a symbolic link writes the file it points to and leaves the link itself a
    // link.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ini.WriteString("A", "x", "3");
    ASSERT_TRUE(ini.SaveToFile(link, &error)) << error;
    EXPECT_EQ(ReadBytes(path), "[A]\nx=3\n");
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Each target fails in its own way: a path below a regular file, a directory, a fifo, a path in a
// missing folder, or an empty path. Each save must return false with a non-empty error and change
// nothing on disk.
TEST(IniFile, SaveToAnUnusableTargetFailsAndDestroysNothing) {
    TTempFolder folder;
    const std::string regular = folder.File("plain");
    WriteBytes(regular, "keep me");
    const std::string dir = folder.File("dir");
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    WriteBytes(dir + "/inside", "x");
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    TIniFile ini;
    ini.WriteString("A", "x", "1");
    for (const std::string& target :
         {regular + "/varidex.ini", dir, fifo, folder.File("missing/varidex.ini"), std::string()}) {
        std::string error;
        EXPECT_FALSE(ini.SaveToFile(target, &error)) << target;
        EXPECT_FALSE(error.empty()) << target;
    }
    EXPECT_EQ(ReadBytes(regular), "keep me");
    EXPECT_EQ(FolderNames(dir), "inside\n");
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Only the entries made by the setup remain.
    EXPECT_EQ(FolderNames(folder.Path()), "dir\nfifo\nplain\n");   // no temporary file left
}

// The object first holds content, so that the failing loads show it is cleared. Loading stops at
// anything but a regular file.
TEST(IniFile, LoadReadsOnlyRegularFiles) {
    TTempFolder folder;
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    TIniFile ini;
    ini.LoadFromText("[A]\nx=1\n");
    // A fifo would block the read for ever; a directory or a missing file has nothing to read.
    for (const std::string& path : {fifo, folder.Path(), folder.File("none.ini")}) {
        EXPECT_FALSE(ini.LoadFromFile(path)) << path;
        EXPECT_FALSE(ini.HasSection("A")) << "content emptied";
    }
    const std::string file = folder.File("a.ini");
    // The length is given because the literal holds a NUL byte; built from a char pointer alone,
    // the string would end there.
    WriteBytes(file, std::string("[A]\nx=\0y\n", 9));
    ASSERT_TRUE(ini.LoadFromFile(file));
    // The NUL inside the value is kept, not taken as the end of the line or of the value.
    EXPECT_EQ(ini.ReadValue("A", "x"), std::string("\0y", 2));
}
