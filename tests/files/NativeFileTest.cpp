// SPDX-License-Identifier: GPL-3.0-or-later
// The native file's header: field reading, factor lines, parsing and applying to a design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/FileFormat.h"
#include "files/NativeFile.h"

namespace {

// NextHeaderField reads a 1-based position p, returns the text from p up to the next colon and
// moves p just past that colon. Six fields are followed by two calls past the end, which return
// empty strings, so p ends one past the last character rather than running further.
TEST(NextHeaderField, WalksTheFieldsOfALine) {
    const std::string line = "#Factor1:2:Group:young:old:b";
    int p = 0;   // below 1 counts as 1
    std::vector<std::string> fields;
    for (int i = 0; i < 8; ++i) fields.push_back(NextHeaderField(line, p));
    EXPECT_EQ(fields,
              (std::vector<std::string>{"#Factor1", "2", "Group", "young", "old", "b", "", ""}));
    EXPECT_EQ(p, static_cast<int>(line.size()) + 1);

    // "#Factor1:" fills positions 1 to 9, so starting at 10 reads the "2" and leaves p at 12, just
    // after the colon at 11.
    p = 10;
    EXPECT_EQ(NextHeaderField(line, p), "2");
    EXPECT_EQ(p, 12);
    p = 1;
    // Two colons in a row give an empty field between them; they are not merged into one
    // separator.
    EXPECT_EQ(NextHeaderField("a::b", p), "a");
    EXPECT_EQ(NextHeaderField("a::b", p), "");
    EXPECT_EQ(NextHeaderField("a::b", p), "b");
    p = 1;
    EXPECT_EQ(NextHeaderField("", p), "");
}

TEST(ReplaceColons, EveryColonBecomesASemicolon) {
    // The replacement is one for one, so the doubled colon becomes a doubled semicolon and the
    // field count a reader would see is unchanged.
    EXPECT_EQ(ReplaceColons("a:b::c"), "a;b;;c");
    EXPECT_EQ(ReplaceColons("plain"), "plain");
}

// Builds the design used as the written example: A has two named levels, B has three, and C is set
// to no levels, all through SetLevels. Then OneWithinOneBetween is applied, and the expected
// header below writes A as 'b' and B as 'w'.
TDesign ExampleDesign() {
    TDesign d;
    d.A().Name = "Group";
    d.A().LevelNames = {"young", "old"};
    d.SetLevels(0, 2);
    d.B().Name = "Time";
    d.B().LevelNames = {"t1", "t2", "t3"};
    d.SetLevels(1, 3);
    d.SetLevels(2, 0);
    d.ApplyKind(OneWithinOneBetween);
    return d;
}

TEST(FactorLine, ExampleHeaderRepeatsTheFlagForAnAbsentFactor) {
    // The header is five CRLF-ended lines: the version, one line per factor, and a closing
    // "#UNUSEDv:2" line. C's count of 0 brings no level names, only its name and a flag.
    EXPECT_EQ(NativeHeaderText(ExampleDesign()),
              "#Version:B\r\n"
              "#Factor1:2:Group:young:old:b\r\n"
              "#Factor2:3:Time:t1:t2:t3:w\r\n"
              "#Factor3:0:C:w\r\n"
              "#UNUSEDv:2\r\n");
}

// FactorLine takes a 0-based factor index, written as Factor1 to Factor3, and a flag by reference.
// A count below two is written as 0 and the level names are dropped. For index 2 the passed flag
// 'b' is written even though Within is true, while index 0 writes 'w' from A's own Within.
TEST(FactorLine, CountsBelowTwoAreWrittenAsZeroWithoutLevelNames) {
    TFactor f;
    f.Name = "Dose";
    f.Levels = 1;
    f.LevelNames = {"x1", "x2"};
    f.Within = true;
    char flag = 'b';
    EXPECT_EQ(FactorLine(2, f, flag), "#Factor3:0:Dose:b");
    EXPECT_EQ(FactorLine(0, f, flag), "#Factor1:0:Dose:w");   // A always writes its own flag
}

// Each colon becomes a semicolon and each CR and LF becomes a blank, so "a\r\nb" turns into "a  b"
// with two blanks. Index 1 writes the passed flag 'b'.
TEST(FactorLine, NamesLoseColonsAndLineBreaks) {
    TFactor f;
    f.Name = "Time: h";
    f.Levels = 2;
    f.LevelNames = {"8:00", "a\r\nb"};
    char flag = 'b';
    EXPECT_EQ(FactorLine(1, f, flag), "#Factor2:2:Time; h:8;00:a  b:b");
}

// What the header changes is said, never done silently; names it keeps say nothing.
TEST(NativeNameChangeNote, NamesEveryNameTheHeaderChanges) {
    // Only names that would be written can change: A's two level names hold colons and are listed,
    // each as old text "as" new text. B's names have none, and C is skipped for having one level.
    TDesign d;
    d.A() = {"Time", 2, {"8:00", "9:00"}, true};
    d.B() = {"Group", 2, {"ctl", "drug"}, false};
    d.C() = {"C:x", 1, {"a:b"}, false};   // one level: not written, so not changed
    EXPECT_EQ(NativeNameChangeNote(d),
              "A .vrz file cannot keep ':' or line breaks in factor and level names; saved "
              "\"8:00\" as \"8;00\", \"9:00\" as \"9;00\".");
    // With colon-free level names nothing is changed, and the note is the empty string rather than
    // a sentence.
    d.A().LevelNames = {"8", "9"};
    EXPECT_EQ(NativeNameChangeNote(d), "");
    // Four names now change: the factor name "a:b" and the level names "1:", "2\n" and "3\r". The
    // note quotes the first three and counts the fourth as "and 1 more"; "4" is unchanged and not
    // counted.
    d.B() = {"a:b", 4, {"1:", "2\n", "3\r", "4"}, false};
    EXPECT_EQ(NativeNameChangeNote(d),
              "A .vrz file cannot keep ':' or line breaks in factor and level names; saved "
              "\"a:b\" as \"a;b\", \"1:\" as \"1;\", \"2\n\" as \"2 \" and 1 more.");
}

// ParseNativeHeader fills three factors and sets DataStart to the offset just past the header.
// Here that means past the "#UNUSEDv:2" line, so substr(DataStart) is exactly the data.
TEST(ParseNativeHeader, ReadsTheExampleAndFindsTheDataBlock) {
    const std::string text =
        "#Version:B\r\n#Factor1:2:Group:young:old:b\r\n#Factor2:3:Time:t1:t2:t3:w\r\n"
        "#Factor3:0:C:w\r\n#UNUSEDv:2\r\n5.1\t6.2\r\n";
    const TNativeHeader h = ParseNativeHeader(text);
    ASSERT_EQ(h.Status, TNativeHeader::Ok);
    EXPECT_EQ(h.Factors[0].Levels, 2);
    EXPECT_EQ(h.Factors[0].Name, "Group");
    EXPECT_EQ(h.Factors[0].LevelNames, (std::vector<std::string>{"young", "old"}));
    EXPECT_FALSE(h.Factors[0].Within);
    EXPECT_EQ(h.Factors[1].LevelNames, (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_TRUE(h.Factors[1].Within);
    EXPECT_EQ(h.Factors[2].Levels, 0);
    EXPECT_EQ(h.Factors[2].Name, "C");
    EXPECT_TRUE(h.Factors[2].LevelNames.empty());
    // A flag of 'b' gives Within false, and a count of 0 leaves the level names empty.
    EXPECT_EQ(text.substr(h.DataStart), "5.1\t6.2\r\n");
}

TEST(ParseNativeHeader, AcceptsAnyLineEndAndMissingLines) {
    const std::string crOnly =
        "#Version:B\r#Factor1:2:A:x:y:w\r#Factor2:0:B:w\r#Factor3:0:C:w\r\r1\t2";
    // With CR-only line ends, the empty line after Factor3 stands where "#UNUSEDv:2" would be and
    // is consumed as header. The data then begins at "1\t2".
    TNativeHeader h = ParseNativeHeader(crOnly);
    ASSERT_EQ(h.Status, TNativeHeader::Ok);
    EXPECT_TRUE(h.Factors[0].Within);
    EXPECT_EQ(crOnly.substr(h.DataStart), "1\t2");

    const std::string lfOnly = "#Version:B\n#Factor1:3:A:p:q:r:b\n#Factor2:0:B:b\n#Factor3:0:C:b";
    h = ParseNativeHeader(lfOnly);
    ASSERT_EQ(h.Status, TNativeHeader::Ok);
    EXPECT_EQ(h.Factors[0].Levels, 3);
    // A text that stops after the third factor line is still Ok, and DataStart equals its length,
    // leaving an empty data block.
    EXPECT_EQ(h.DataStart, lfOnly.size());
}

// One header in the four line-end styles: each reads the same factors and leaves the same
// data block. LF CR (seen in files from old Mac tools) ended one line as two before.
TEST(ParseNativeHeader, ReadsEveryLineEndStyleAlike) {
    const char* const lines[] = {"#Version:B", "#Factor1:2:A:x:y:w", "#Factor2:3:B:p:q:r:b",
                                 "#Factor3:0:C:b", "#UNUSEDv:2"};
    for (const char* end : {"\r\n", "\n\r", "\n", "\r"}) {
        std::string text;
        for (const char* line : lines) text += std::string(line) + end;
        text += "1\t2\t3";
        const TNativeHeader h = ParseNativeHeader(text);
        // On failure the message shows the first byte of the line end being tried and the field
        // the parser rejected.
        ASSERT_EQ(h.Status, TNativeHeader::Ok) << "line end " << int(end[0]) << " " << h.BadField;
        EXPECT_EQ(h.Factors[0].Levels, 2);
        EXPECT_TRUE(h.Factors[0].Within);
        EXPECT_EQ(h.Factors[1].Levels, 3);
        EXPECT_EQ(h.Factors[1].LevelNames, (std::vector<std::string>{"p", "q", "r"}));
        EXPECT_EQ(text.substr(h.DataStart), "1\t2\t3") << int(end[0]);
    }
    // CR CR and LF LF are two line ends: the empty line takes the place of factor B.
    EXPECT_EQ(ParseNativeHeader("#Version:B\n#Factor1:2:A:x:y:w\n\n#Factor2:0:B:b\n").Status,
              TNativeHeader::BadLevelCount);
}

// Only a flag field equal to "w" makes a factor within: an uppercase "W" and "w " with a trailing
// blank both read as between.
TEST(ParseNativeHeader, FlagIsWithinOnlyWhenExactlyW) {
    const TNativeHeader h = ParseNativeHeader(
        "#Version:B\r\n#Factor1:2:A:a1:a2:W\r\n#Factor2:2:B:b1:b2:w \r\n"
        "#Factor3:2:C:c1:c2:w\r\n#UNUSEDv:2\r\n");
    ASSERT_EQ(h.Status, TNativeHeader::Ok);
    EXPECT_FALSE(h.Factors[0].Within);
    EXPECT_FALSE(h.Factors[1].Within);
    EXPECT_TRUE(h.Factors[2].Within);
}

TEST(ParseNativeHeader, RefusesOtherVersions) {
    // The first line must be exactly "#Version:B". Another letter, a trailing blank, empty text, a
    // lowercase key or a UTF-8 byte order mark in front all give WrongVersion.
    for (const char* text : {"#Version:A\r\n", "#Version:B \r\n", "", "#version:B\r\n",
                             "\xEF\xBB\xBF#Version:B\r\n"}) {
        EXPECT_EQ(ParseNativeHeader(text).Status, TNativeHeader::WrongVersion) << text;
    }
}

// One level-count field to put on factor B's line, whether it must parse, and the count expected
// when it does.
struct TCountCase {
    const char* Field;
    bool Valid;
    int Levels;
};

TEST(ParseNativeHeader, LevelCountMustBeAWholeNumberFrom0To50) {
    // Counts are plain decimal digits from 0 to 50, with leading zeros allowed ("07" reads as 7).
    // A sign, a leading blank, a fraction, a hex prefix, letters, an empty field, 51 and a
    // twenty-digit number are all refused.
    const TCountCase cases[] = {
        {"0", true, 0},
        {"1", true, 1},
        {"2", true, 2},
        {"50", true, 50},
        {"07", true, 7},
        {"51", false, 0},
        {"-1", false, 0},
        {"", false, 0},
        {"2.5", false, 0},
        {" 2", false, 0},
        {"+2", false, 0},
        {"abc", false, 0},
        {"99999999999999999999", false, 0},
        {"0x10", false, 0},
    };
    for (const TCountCase& c : cases) {
        // The bad count sits on factor B's line (line 3).
        const std::string text = std::string("#Version:B\r\n#Factor1:2:A:a1:a2:b\r\n#Factor2:") +
                                 c.Field + ":B:b\r\n#Factor3:0:C:b\r\n#UNUSEDv:2\r\n";
        const TNativeHeader h = ParseNativeHeader(text);
        if (c.Valid) {
            EXPECT_EQ(h.Status, TNativeHeader::Ok) << c.Field;
            EXPECT_EQ(h.Factors[1].Levels, c.Levels) << c.Field;
        } else {
            EXPECT_EQ(h.Status, TNativeHeader::BadLevelCount) << c.Field;
            EXPECT_EQ(h.BadLine, 3) << c.Field;
            EXPECT_EQ(h.BadField, c.Field);
        }
    }
    // A file that ends after its version line has no level count at all.
    const TNativeHeader cut = ParseNativeHeader("#Version:B\r\n");
    EXPECT_EQ(cut.Status, TNativeHeader::BadLevelCount);
    // BadLine is 2, the line where factor A's count would have been.
    EXPECT_EQ(cut.BadLine, 2);
}

TEST(BadLevelCountMessage, NamesFileLineFactorAndField) {
    TNativeHeader h;
    h.Status = TNativeHeader::BadLevelCount;
    h.BadLine = 4;
    h.BadField = "x";
    EXPECT_EQ(BadLevelCountMessage("/d/e.vrz", h),
              "Unable to open the file /d/e.vrz: line 4 gives the number of levels of factor C "
              "as \"x\", which is not a whole number from 0 to 50. Nothing of the file was "
              "applied.");
}

// Design fields that a file carries.
struct TDesignFields {
    std::vector<int> Levels;
    std::vector<std::string> Names;
    std::vector<std::vector<std::string>> LevelNames;
    std::vector<bool> Within;
    // The defaulted comparison checks all four vectors, so one EXPECT_EQ catches any difference in
    // counts, names, level names or flags.
    bool operator==(const TDesignFields&) const = default;
};

TDesignFields FieldsOf(const TDesign& d) {
    TDesignFields f;
    for (const TFactor& factor : d.Factors) {
        f.Levels.push_back(factor.Levels);
        f.Names.push_back(factor.Name);
        // Level names are compared only for factors with two or more levels, since a header writes
        // none below two. Names a design keeps for unused factors therefore do not count.
        f.LevelNames.push_back(factor.Levels >= 2 ? factor.LevelNames : std::vector<std::string>{});
        f.Within.push_back(factor.Within);
    }
    return f;
}

TEST(NativeHeader, EveryKindRoundTrips) {
    // For every design kind, the design is written as a header, parsed and applied onto a fresh
    // design. The kind is not a header line, so it is worked out again with KindFromFactors and
    // must match, along with every written field.
    for (int code = 0; code < DesignKindCount; ++code) {
        const TDesignKind kind = DesignKindOf(code);
        TDesign d;
        d.A().Name = "Drug";
        d.B().Name = "Dose level";
        d.C().Name = "Sex";
        d.SetLevels(0, 3);
        d.A().LevelNames = {"placebo", "low", "high"};
        d.ApplyKind(kind);
        TDesign back;   // starts as kind 2 with other names
        back.A().Name = "stale";
        const TNativeHeader h = ParseNativeHeader(NativeHeaderText(d));
        ASSERT_EQ(h.Status, TNativeHeader::Ok);
        ApplyNativeHeader(back, h);
        TMessages messages;
        back.ApplyKind(KindFromFactors(back, messages));
        EXPECT_EQ(back.Kind, kind);
        EXPECT_EQ(FieldsOf(back), FieldsOf(d)) << "kind " << code;
    }
}

TEST(ApplyNativeHeader, FollowsTheDialogsLevelRules) {
    struct TCase {
        int A, B, C;
        int WantA, WantB, WantC;
    };
    const TCase cases[] = {
        {2, 3, 4, 2, 3, 4}, {2, 3, 0, 2, 3, 0}, {2, 0, 3, 2, 0, 0},   // C is never used without B
        {0, 0, 0, 2, 0, 0},   // A always has at least two levels
        {1, 2, 2, 2, 2, 2},   // A is raised to 2; B and C stay as read
        {4, 1, 0, 4, 1, 0}, {2, 2, 1, 2, 2, 1},
    };
    for (const TCase& c : cases) {
        TNativeHeader h;
        h.Factors[0].Levels = c.A;
        h.Factors[1].Levels = c.B;
        h.Factors[2].Levels = c.C;
        for (int f = 0; f < 3; ++f)
            h.Factors[f].LevelNames.assign(static_cast<std::size_t>(h.Factors[f].Levels), "n");
        TDesign d;
        ApplyNativeHeader(d, h);
        EXPECT_EQ(d.A().Levels, c.WantA) << c.A << c.B << c.C;
        EXPECT_EQ(d.B().Levels, c.WantB) << c.A << c.B << c.C;
        EXPECT_EQ(d.C().Levels, c.WantC) << c.A << c.B << c.C;
    }
    // Names come exactly as read; missing ones get the defaults.
    TNativeHeader h;
    h.Factors[0].Levels = 1;
    h.Factors[0].LevelNames = {"only"};
    TDesign d;
    ApplyNativeHeader(d, h);
    // A read with one level is raised to two. The one name read is kept and the second is filled
    // from the default "a2".
    EXPECT_EQ(d.A().LevelNames, (std::vector<std::string>{"only", "a2"}));
}

TEST(FileFormat, ExtensionsAndNames) {
    // Only the text after the last dot of the final path part is the extension, compared without
    // case. A dot inside a directory name, or a later ".bak", gives Unknown.
    EXPECT_EQ(FormatFromExtension("/x/data.vrz"), TFileFormat::Native);
    EXPECT_EQ(FormatFromExtension("DATA.CSV"), TFileFormat::CommaDelimited);
    EXPECT_EQ(FormatFromExtension("a.b/c.TxT"), TFileFormat::TabDelimited);
    EXPECT_EQ(FormatFromExtension("a.vrz/data"), TFileFormat::Unknown);
    EXPECT_EQ(FormatFromExtension("data.vrz.bak"), TFileFormat::Unknown);
    EXPECT_EQ(FileExtension("/x.y/NAME.ÄB"),
              ".\xC3\x84"
              "b");   // only A..Z are lowered
    // ChangeFileExt replaces only the last extension and appends the new one when there is none.
    EXPECT_EQ(ChangeFileExt("/x/data.txt", ".csv"), "/x/data.csv");
    EXPECT_EQ(ChangeFileExt("/x.y/data", ".vrz"), "/x.y/data.vrz");
    EXPECT_EQ(ChangeFileExt("data.tar.gz", ".vrz"), "data.tar.vrz");
    EXPECT_EQ(FileNameOnly("/home/u/data.vrz"), "data.vrz");
    EXPECT_EQ(FileNameOnly("data.vrz"), "data.vrz");
    // Filter indices 1 to 3 name the three formats; any other index, such as 7, falls back to
    // Native.
    EXPECT_EQ(FormatFromFilterIndex(1), TFileFormat::Native);
    EXPECT_EQ(FormatFromFilterIndex(2), TFileFormat::CommaDelimited);
    EXPECT_EQ(FormatFromFilterIndex(3), TFileFormat::TabDelimited);
    EXPECT_EQ(FormatFromFilterIndex(7), TFileFormat::Native);
}

}   // namespace
