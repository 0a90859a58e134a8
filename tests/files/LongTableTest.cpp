// SPDX-License-Identifier: GPL-3.0-or-later
// Long tables reshaped into conditions and their design: factor order and kinds, levels by
// first appearance, averaging, subjects left out, every refusal with its exact message; and
// wide tables taken column by column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/LongTable.h"
#include "files/TableReader.h"

namespace {

using TColumns = std::vector<std::vector<std::string>>;

// Reads the text with default options. A failed read is recorded as a test failure but does not
// stop the test, which goes on with whatever table it got.
TTable Read(const std::string& text) {
    TTable table;
    std::string error;
    EXPECT_TRUE(ReadTable(text, {}, table, error)) << error;
    return table;
}

// Finds a column by its header text through FindTableColumn. A name that matches no header gives
// -1, which a spec would then carry as its column.
int Col(const TTable& table, const char* name) { return FindTableColumn(table, name); }

// Two groups of two subjects, two times; s2 has two trials at t1 (mean 3), rows shuffled.
const char* const MixedText =
    "trial,time,subj,group,rt\n"
    "1,t2,s3,drug,7\n"
    "1,t1,s1,ctl,1\n"
    "1,t1,s2,ctl,2\n"
    "2,t1,s2,ctl,4\n"
    "1,t2,s1,ctl,5\n"
    "1,t1,s3,drug,6.5\n"
    "1,t2,s2,ctl,6\n"
    "1,t1,s4,drug,8\n"
    "1,t2,s4,drug,9\n";

// The between factor becomes A and the within factor B, each with levels in order of first
// appearance. The first data row is "s3, drug, t2", so drug comes before ctl and t2 before t1. s2
// has two rows at t1, 2 and 4, so its cell is their mean, 3.
TEST(LongTable, MixedDesignBetweenFirstLevelsByFirstAppearance) {
    const TTable table = Read(MixedText);
    TLongSpec spec;
    spec.Value = Col(table, "rt");
    spec.Subject = Col(table, "subj");
    spec.Within = {Col(table, "time")};
    spec.Between = {Col(table, "group")};
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Design.Kind, OneWithinOneBetween);
    EXPECT_EQ(result.Design.A().Name, "group");
    EXPECT_EQ(result.Design.A().LevelNames, (std::vector<std::string>{"drug", "ctl"}));
    EXPECT_FALSE(result.Design.A().Within);
    EXPECT_EQ(result.Design.B().Name, "time");
    EXPECT_EQ(result.Design.B().LevelNames, (std::vector<std::string>{"t2", "t1"}));
    EXPECT_TRUE(result.Design.B().Within);
    EXPECT_EQ(result.Design.C().Levels, 0);
    // Rows is the number of subjects in a group: s3 and s4 in drug, s1 and s2 in ctl.
    EXPECT_EQ(result.Rows, 2);
    // drug/t2, drug/t1, ctl/t2, ctl/t1; subjects s3, s4 and s1, s2.
    EXPECT_EQ(result.Columns, (TColumns{{"7", "9"}, {"6.5", "8"}, {"5", "6"}, {"1", "3"}}));
    // The 8 cells are 4 conditions times 2 subjects per group. Only s2 at t1 was averaged.
    EXPECT_EQ(result.Notes,
              (std::vector<std::string>{"1 of 8 cells held several rows of one subject in one "
                                        "condition; their values were averaged."}));

    // The sheet's decimal comma.
    ASSERT_TRUE(ReshapeLongTable(table, spec, ',', result, error));
    // The same spec and the same result and error objects are reused. Only the sheet's decimal
    // mark changes, so 6.5 is written "6,5".
    EXPECT_EQ(result.Columns[1][0], "6,5");
}

// Levels that are all numbers sort by value (10 after 9, not after 1); others keep their
// order of first appearance; a chosen order puts the cells in its conditions.
TEST(LongTable, LevelOrderNumericFirstAppearanceOrChosen) {
    // All dose levels are numbers, so they sort as 1.5, 2, 9, 10, although 10 is the first dose in
    // the text. Each condition column holds s1 then s2: dose 1.5 gives {1, 11}.
    const TTable numbers = Read(
        "id,dose,v\ns1,10,4\ns1,2,2\ns1,1.5,1\ns1,9,3\n"
        "s2,9,13\ns2,1.5,11\ns2,10,14\ns2,2,12\n");
    TLongSpec spec;
    spec.Value = 2;
    spec.Subject = 0;
    spec.Within = {1};
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(numbers, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Design.A().LevelNames, (std::vector<std::string>{"1.5", "2", "9", "10"}));
    EXPECT_EQ(result.Columns, (TColumns{{"1", "11"}, {"2", "12"}, {"3", "13"}, {"4", "14"}}));
    // Without a chosen order, DefaultLevelOrder gives the same order that the reshaping used.
    EXPECT_EQ(DefaultLevelOrder(numbers, 1), (std::vector<std::string>{"1.5", "2", "9", "10"}));

    // One name that is no number: first appearance for all.
    const TTable shuffled = Read(
        "id,time,v\ns1,t1,1\ns1,t3,3\ns1,t2,2\ns2,t2,12\n"
        "s2,t1,11\ns2,t3,13\n");
    // No level is a number, so the order is first appearance in s1's rows: t1, t3, t2.
    EXPECT_EQ(DefaultLevelOrder(shuffled, 1), (std::vector<std::string>{"t1", "t3", "t2"}));
    // LevelOrder is keyed by column index. The spec from the dose table is reused because both
    // tables put the subject, factor and value in columns 0, 1 and 2.
    spec.LevelOrder[1] = {"t1", "t2", "t3"};
    ASSERT_TRUE(ReshapeLongTable(shuffled, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Design.A().LevelNames, (std::vector<std::string>{"t1", "t2", "t3"}));
    EXPECT_EQ(result.Columns, (TColumns{{"1", "11"}, {"2", "12"}, {"3", "13"}}));

    // The mixed design with both factors reordered: ctl before drug, t1 before t2.
    const TTable mixed = Read(MixedText);
    // The same mixed design as the first test. The between factor still varies slowest, so the
    // chosen orders give ctl/t1, ctl/t2, drug/t1, drug/t2.
    TLongSpec both;
    both.Value = Col(mixed, "rt");
    both.Subject = Col(mixed, "subj");
    both.Within = {Col(mixed, "time")};
    both.Between = {Col(mixed, "group")};
    both.LevelOrder[Col(mixed, "group")] = {"ctl", "drug"};
    both.LevelOrder[Col(mixed, "time")] = {"t1", "t2"};
    ASSERT_TRUE(ReshapeLongTable(mixed, both, '.', result, error)) << error;
    // ctl/t1 holds s1's 1 and s2's mean 3. drug/t2 holds s3's 7 and s4's 9.
    EXPECT_EQ(result.Columns, (TColumns{{"1", "3"}, {"5", "6"}, {"6.5", "8"}, {"7", "9"}}));
}

// A chosen level order that names an unknown level, leaves one out or repeats one is refused with
// its own message. Each case starts from a fresh spec and result.
TEST(LongTable, ChosenLevelOrderMustNameEveryLevelOnce) {
    const TTable table = Read("id,time,v\ns1,t1,1\ns1,t2,2\ns2,t1,3\ns2,t2,4\n");
    struct TCase {
        std::vector<std::string> Order;
        const char* Message;
    };
    const TCase cases[] = {
        {{"t1", "t2", "t9"}, "Factor time has no level \"t9\"."},
        {{"t2"}, "Factor time: the level order leaves out \"t1\"."},
        {{"t2", "t2", "t1"}, "Factor time: the level \"t2\" is named twice in the level order."},
    };
    for (const TCase& c : cases) {
        TLongSpec spec;
        spec.Value = 2;
        spec.Subject = 0;
        spec.Within = {1};
        spec.LevelOrder[1] = c.Order;
        TTableImport result;
        std::string error;
        EXPECT_FALSE(ReshapeLongTable(table, spec, '.', result, error));
        EXPECT_EQ(error, c.Message);
    }
}

// The test builds 16 rows per case: two subject numbers times the levels of a, b and c. Each value
// is s + a + b + k, so it ranges from 0 to 4.
TEST(LongTable, EveryCombinationGivesItsKind) {
    // Three two-level factors a, b, c crossed with subjects: every subject sees every
    // condition of the within factors and one group of the between factors.
    struct TCase {
        std::vector<const char*> Between, Within;
        TDesignKind Kind;
    };
    const TCase cases[] = {
        {{"a"}, {}, OneBetween},
        {{"a", "b"}, {}, TwoBetween},
        {{"a", "b", "c"}, {}, ThreeBetween},
        {{}, {"a"}, OneWithin},
        {{}, {"a", "b"}, TwoWithin},
        {{}, {"a", "b", "c"}, ThreeWithin},
        {{"a"}, {"b"}, OneWithinOneBetween},
        {{"a", "b"}, {"c"}, OneWithinTwoBetween},
        {{"a"}, {"b", "c"}, TwoWithinOneBetween},
    };
    for (const TCase& c : cases) {
        std::string text = "s,a,b,c,v\n";
        // Subject code: the levels of the between factors and a number, so that each
        // subject stays in one group.
        for (int s = 0; s < 2; ++s)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    for (int k = 0; k < 2; ++k) {
                        // The level of factor a is at index 0, of b at index 1 and of c at index
                        // 2. The first letter of a between factor's name picks its level. For
                        // example, with Between {"a", "b"}, s = 1, a = 0 and b = 1 give the
                        // subject "p101".
                        const int levels[3] = {a, b, k};
                        std::string subject = "p" + std::to_string(s);
                        for (std::size_t f = 0; f < c.Between.size(); ++f)
                            subject += std::to_string(levels[c.Between[f][0] - 'a']);
                        // Levels are written with a letter after the digit, for example "0x" and
                        // "1y". Values are plain integers.
                        text += subject + "," + std::to_string(a) + "x," + std::to_string(b) +
                                "y," + std::to_string(k) + "z," + std::to_string(s + a + b + k) +
                                "\n";
                    }
        const TTable table = Read(text);
        TLongSpec spec;
        spec.Value = 4;
        spec.Subject = 0;
        for (const char* f : c.Between) spec.Between.push_back(Col(table, f));
        for (const char* f : c.Within) spec.Within.push_back(Col(table, f));
        TTableImport result;
        std::string error;
        ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error))
            << DesignKindCode(c.Kind) << ": " << error;
        EXPECT_EQ(result.Design.Kind, c.Kind);
        // There is one column per condition. For example, TwoWithinOneBetween with three two-level
        // factors gives 2 × 2 × 2 = 8 columns.
        EXPECT_EQ(static_cast<std::int64_t>(result.Columns.size()), ConditionCount(result.Design));
    }
}

// With no subject column each row counts as its own subject. The ';' file's "1,5" is read with a
// decimal comma and written "1.5" for the '.' sheet. Level b appears first, so its column comes
// first. No cell is averaged, so there is no note.
TEST(LongTable, BetweenFactorsWithoutSubjectsTakeEveryRowAsOne) {
    const TTable table = Read("g;v\nb;1,5\na;2\nb;3\na;4\n");
    TLongSpec spec;
    spec.Value = 1;
    spec.Between = {0};
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Design.Kind, OneBetween);
    EXPECT_EQ(result.Columns, (TColumns{{"1.5", "3"}, {"2", "4"}}));
    EXPECT_TRUE(result.Notes.empty());
}

// s07 lacks t3 and s12 has only t3. With DropIncomplete both are left out instead of refusing the
// table, and they are named in order of first appearance. s01 and s02 remain as the two rows.
TEST(LongTable, IncompleteSubjectsLeftOutAndNamedInOneMessage) {
    const TTable table = Read(
        "id,Time,v\ns01,t1,1\ns01,t2,2\ns01,t3,3\ns07,t1,4\ns07,t2,5\n"
        "s02,t1,6\ns02,t2,7\ns02,t3,8\ns12,t3,9\n");
    TLongSpec spec;
    spec.Value = 2;
    spec.Subject = 0;
    spec.Within = {1};
    spec.DropIncomplete = true;
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Columns, (TColumns{{"1", "6"}, {"2", "7"}, {"3", "8"}}));
    EXPECT_EQ(result.Notes,
              (std::vector<std::string>{"2 subjects were left out for lack of a value in every "
                                        "condition: s07, s12"}));
}

// Groups of different sizes: each group's subjects from the top, the rows below left empty.
TEST(LongTable, UnequalGroupsFromTheTop) {
    struct TCase {
        const char* Name;
        std::string Text;
        TLongSpec Spec;
        TColumns Columns;
    };
    // The braced specs fill Value, Subject, Between, Within and DropIncomplete, in the order the
    // named assignments in the other tests use.
    const std::vector<TCase> cases{
        {"between only",
         "id,Group,v\nc1,ctl,1\nc2,ctl,2\nc3,ctl,3\nd1,drug,4\nd2,drug,5\n",
         {2, 0, {1}, {}, false},
         {{"1", "2", "3"}, {"4", "5", ""}}},
        // b has no value at t2 and is dropped: x keeps a, y keeps c and d.
        {"mixed, a subject dropped",
         "id,g,t,v\na,x,1,1\na,x,2,2\nb,x,1,3\nc,y,1,4\nc,y,2,5\nd,y,1,6\nd,y,2,7\n",
         {3, 0, {1}, {2}, true},
         {{"1", ""}, {"2", ""}, {"4", "6"}, {"5", "7"}}},
    };
    for (const TCase& c : cases) {
        const TTable table = Read(c.Text);
        TTableImport result;
        std::string error;
        ASSERT_TRUE(ReshapeLongTable(table, c.Spec, '.', result, error)) << c.Name << ": " << error;
        EXPECT_EQ(result.Columns, c.Columns) << c.Name;
        // Rows equals the column length, which is the size of the largest group.
        EXPECT_EQ(result.Rows, static_cast<int>(c.Columns.front().size())) << c.Name;
    }
}

// One refused table: its text, the spec and the exact error message expected.
struct TRefusal {
    const char* Name;
    std::string Text;
    TLongSpec Spec;
    std::string Message;
};

class LongTableRefusals : public testing::TestWithParam<TRefusal> {};

// Each case must fail, and its message must match exactly.
TEST_P(LongTableRefusals, NameWhatIsWrong) {
    const TRefusal& c = GetParam();
    const TTable table = Read(c.Text);
    TTableImport result;
    std::string error;
    EXPECT_FALSE(ReshapeLongTable(table, c.Spec, '.', result, error));
    EXPECT_EQ(error, c.Message);
}

// Writes count numbered items. Repeat("L", 51, ",1\n") gives "L0,1" through "L50,1": 51 distinct
// levels, one row each.
std::string Repeat(const std::string& prefix, int count, const std::string& suffix) {
    std::string text;
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + suffix;
    return text;
}

// A Subject of -1 marks a spec without a subject column. Row numbers count text lines from the
// header as row 1, including blank lines: in ValueMissing the blank line makes "s1,b," row 4. In
// SumPastTheLargestDouble, 1e308 + 1e308 exceeds the largest double.
INSTANTIATE_TEST_SUITE_P(
    Cases, LongTableRefusals,
    testing::Values(TRefusal{"MissingCondition",
                             "id,Time,v\ns01,t1,1\ns01,t2,2\ns01,t3,3\ns07,t1,4\ns07,t2,5\n",
                             {2, 0, {}, {1}, false},
                             "Subject s07 has no value for Time = t3"},
                    TRefusal{"MissingConditionOfTwoFactors",
                             "id,Time,Side,v\ns1,t1,l,1\ns1,t1,r,1\ns1,t2,l,1\ns1,t2,r,1\n"
                             "s2,t1,l,1\ns2,t1,r,1\ns2,t2,r,1\n",
                             {3, 0, {}, {1, 2}, false},
                             "Subject s2 has no value for Time = t2, Side = l"},
                    TRefusal{"EmptyGroupOfTwoFactors",
                             "id,a,b,v\n1,x,p,1\n2,x,q,1\n3,y,p,1\n",
                             {3, 0, {1, 2}, {}, false},
                             "Group y/q has no subject with a value in every condition."},
                    TRefusal{"ValueNotANumber",
                             "id,t,rt\ns1,a,1\ns1,b,12a\n",
                             {2, 0, {}, {1}, false},
                             "Row 3, column rt: \"12a\" is not a number"},
                    TRefusal{"ValueMissing",
                             "id,t,rt\ns1,a,1\n\ns1,b,\n",
                             {2, 0, {}, {1}, false},
                             "Row 4, column rt: there is no value"},
                    TRefusal{"OneLevel",
                             "id,t,v\ns1,a,1\ns2,a,2\n",
                             {2, 0, {}, {1}, false},
                             "Factor t has 1 level: a factor needs 2 to 50 levels"},
                    TRefusal{"FiftyOneLevels",
                             "t,v\n" + Repeat("L", 51, ",1\n"),
                             {1, -1, {0}, {}, false},
                             "Factor t has 51 levels: a factor needs 2 to 50 levels"},
                    TRefusal{"SubjectInTwoGroups",
                             "id,g,v\ns1,ctl,1\ns2,drug,2\ns1,drug,3\n",
                             {2, 0, {1}, {}, false},
                             "Subject s1 appears in two groups: ctl and drug"},
                    TRefusal{"WithinWithoutSubject",
                             "t,v\na,1\nb,2\n",
                             {1, -1, {}, {0}, false},
                             "A within-subject factor needs the column of the subject codes."},
                    TRefusal{"NoFactor",
                             "id,v\ns1,1\n",
                             {1, 0, {}, {}, false},
                             "Choose one to three factor columns (0 chosen)."},
                    TRefusal{"FourFactors",
                             "a,b,c,d,v\n1,1,1,1,1\n",
                             {4, -1, {0, 1, 2, 3}, {}, false},
                             "Choose one to three factor columns (4 chosen)."},
                    TRefusal{"ColumnTwice",
                             "id,t,v\ns1,a,1\n",
                             {2, 0, {1}, {1}, false},
                             "The column t is chosen for two roles."},
                    TRefusal{"SumPastTheLargestDouble",
                             "id,t,v\ns1,a,1e308\ns1,a,1e308\ns1,b,1\n",
                             {2, 0, {}, {1}, false},
                             "The values of subject s1 in column v are too large to average"},
                    TRefusal{"EmptyLevel",
                             "id,t,v\ns1,,1\n",
                             {2, 0, {}, {1}, false},
                             "Row 2, column t: there is no level"},
                    TRefusal{"EmptySubject",
                             "id,t,v\n,a,1\ns2,b,1\n",
                             {2, 0, {}, {1}, false},
                             "Row 2, column id: there is no subject"}),
    [](const testing::TestParamInfo<TRefusal>& info) { return std::string(info.param.Name); });

// A text of digits that is no header name is taken as a 1-based column position, so "1" is column
// 0. "0", "4" and "-1" fall outside the three columns. "RT" shows that names are case-sensitive.
// "" and "2x" match nothing.
TEST(LongTable, ColumnsByNameOrNumber) {
    const TTable table = Read("id,rt,3\n1,2,3\n");
    EXPECT_EQ(FindTableColumn(table, "rt"), 1);
    EXPECT_EQ(FindTableColumn(table, "1"), 0);
    EXPECT_EQ(FindTableColumn(table, "3"), 2);   // the name first
    for (const char* none : {"4", "0", "-1", "RT", "", "2x"})
        EXPECT_EQ(FindTableColumn(table, none), -1) << none;
}

// A cell of one row's value is that field's exact decimal in plain notation, and so is a mean
// of several rows that is an exact decimal; any other mean is the shortest plain text of its
// double. No text has an exponent, which the data
// files would read as a separator.
TEST(LongTable, CellsHoldTheExactValueInPlainNotation) {
    // Each subject in group a has one row, so its cell is the field's own decimal, even past
    // double precision. Group b means: t1 is 1.5; t2 is 0.15 as an exact decimal; t3 is 2e-7,
    // written "0.0000002". t4 is 4/3, which has no exact decimal, so it gets the double's shortest
    // text.
    const TTable table = Read(
        "id,g,v\n"
        "s1,a,1000000000000.0002\n"
        "s2,a,1.5E-6\n"
        "s3,a,2E15\n"
        "s4,a,-0.12345678901234567890123\n"
        "t1,b,1\nt1,b,2\n"
        "t2,b,0.1\nt2,b,0.2\n"
        "t3,b,1e-7\nt3,b,3e-7\n"
        "t4,b,1\nt4,b,1\nt4,b,2\n");
    TLongSpec spec;
    spec.Value = 2;
    spec.Subject = 0;
    spec.Between = {1};
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Columns, (TColumns{{"1000000000000.0002", "0.0000015", "2000000000000000",
                                         "-0.12345678901234567890123"},
                                        {"1.5", "0.15", "0.0000002", "1.3333333333333333"}}));
    // In a decimal-comma locale the same digits with the sheet's comma; the table's own mark
    // (here a comma in a ';' file) does not matter.
    const TTable comma = Read("id;g;v\ns1;a;6,25\ns2;b;1,5E-6\n");
    // The spec above is reused: value column 2, subject 0, between factor 1. Each group holds one
    // subject, so each condition column has one cell, and the sheet's comma replaces the point.
    ASSERT_TRUE(ReshapeLongTable(comma, spec, ',', result, error)) << error;
    EXPECT_EQ(result.Columns, (TColumns{{"6,25"}, {"0,0000015"}}));
    // Wide columns write their cells the same way, so the exponent in "1.5E-6" becomes "0.0000015"
    // here too.
    ASSERT_TRUE(TakeWideColumns(table, {2}, '.', result, error)) << error;
    EXPECT_EQ(result.Columns[0][0], "1000000000000.0002");
    EXPECT_EQ(result.Columns[0][1], "0.0000015");
}

// Level names written with a point beside values written with a decimal comma import without
// options: ToothGrowth as a spreadsheet in a decimal-comma locale saves it.
TEST(LongTable, LevelsWithPointsBesideValuesWithDecimalCommas) {
    // The dose levels are quoted with a point in a ';' file whose values use a decimal comma. Both
    // kinds are read without options. The levels sort as numbers (12.5 before 25), and supp keeps
    // first appearance (VC before OJ). Each row is its own subject.
    const TTable table = Read(
        "supp;dose;len\n"
        "VC;\"12.5\";6,25\nVC;\"12.5\";4,5\nVC;25;7\nVC;25;8,5\n"
        "OJ;\"12.5\";9,75\nOJ;\"12.5\";10\nOJ;25;11,5\nOJ;25;12\n");
    TLongSpec spec;
    spec.Value = 2;
    spec.Between = {0, 1};
    TTableImport result;
    std::string error;
    ASSERT_TRUE(ReshapeLongTable(table, spec, '.', result, error)) << error;
    EXPECT_EQ(result.Design.B().LevelNames, (std::vector<std::string>{"12.5", "25"}));
    EXPECT_EQ(result.Columns,
              (TColumns{{"6.25", "4.5"}, {"7", "8.5"}, {"9.75", "10"}, {"11.5", "12"}}));
}

// A first line taken for the header whose value field is a number may be data: said, unless
// the user chose the header.
TEST(LongTable, AFoundHeaderWithANumberInTheValueColumnIsNoted) {
    // The text has no header line, yet the reader took the first line as one. Column 2's field "5"
    // is a number, so a note is given. Column 1's "a" is not a number, and neither is a real
    // header's "v", so those give no note.
    const TTable found = Read("s1,a,5\ns2,b,6\ns3,a,7\ns4,b,8\n");
    EXPECT_EQ(HeaderNumberNote(found, 2),
              "Line 1 was taken as the header, but its value field "
              "\"5\" is a number.");
    EXPECT_EQ(HeaderNumberNote(found, 1), "");
    EXPECT_EQ(HeaderNumberNote(Read("id,g,v\ns2,b,6\n"), 2), "");
    TTable chosen;
    std::string error;
    // Here the first line is the header by choice rather than found, so no note is given although
    // "5" is a number.
    ASSERT_TRUE(ReadTable("s1,a,5\ns2,b,6\n", {0, -1, 1}, chosen, error)) << error;
    EXPECT_EQ(HeaderNumberNote(chosen, 2), "");
}

// The chosen columns come in the order given, 2 then 1. The empty field stays an empty cell, "1,5"
// becomes "1.5", and no design is known for wide columns.
TEST(WideTable, ChosenColumnsInOrder) {
    const TTable table = Read("id;a;b\ns1;1,5;2\ns2;;3\n");
    TTableImport result;
    std::string error;
    ASSERT_TRUE(TakeWideColumns(table, {2, 1}, '.', result, error)) << error;
    EXPECT_FALSE(result.DesignKnown);
    EXPECT_EQ(result.Columns, (TColumns{{"2", "3"}, {"1.5", ""}}));
    // Column 0 holds subject codes. The first data row is row 2, since the header is row 1.
    EXPECT_FALSE(TakeWideColumns(table, {0, 1}, '.', result, error));
    EXPECT_EQ(error, "Row 2, column id: \"s1\" is not a number");

    // A read that holds only a header line has no data rows, so taking columns from it is refused.
    TTable headerOnly;
    ASSERT_TRUE(ReadTable("a;b\n", {0, -1, 1}, headerOnly, error));
    EXPECT_FALSE(TakeWideColumns(headerOnly, {0}, '.', result, error));
    EXPECT_EQ(error, "The table has no data rows.");

    // FillSheet replaces the size and contents of the 9 × 20 sheet, including its "old" cell. The
    // result is 2 columns and 6 rows, with the one data column in sheet column 1 from row 4 and
    // its empty cell below.
    TSheet sheet(9, 20);
    sheet.SetCell(5, 10, "old");
    ASSERT_TRUE(TakeWideColumns(table, {1}, '.', result, error));
    FillSheet(sheet, result);
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(sheet.RowCount(), 6);
    EXPECT_EQ(sheet.Cell(1, 4), "1.5");
    EXPECT_EQ(sheet.Cell(1, 5), "");
}

}   // namespace
