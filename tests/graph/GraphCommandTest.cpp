// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line graph through the program itself, without any display: the image it
// writes and its exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Joins the VARIDEX_TEST_DATA prefix, "/graph/" and the name, so "three.vrz" becomes <test
// data>/graph/three.vrz.
std::string DataPath(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/graph/" + name;
}

// Wraps the text in single quotes for the shell that std::system starts; each embedded quote
// becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s', and an empty text
// still passes as one empty argument ''.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Each test gets its own temporary folder, so outputs, the captured standard error and any links
// never meet those of another test.
class GraphCommand : public testing::Test {
protected:
    // Skipping when the program file is absent reports these tests as skipped rather than as
    // failed runs of a missing command.
    void SetUp() override {
        if (!fs::exists(VARIDEX_BINARY)) GTEST_SKIP() << "the program is not built";
    }

    // Maps a name into this test's temporary folder; Path("") names the folder itself, which the
    // listing in the options test relies on.
    std::string Path(const std::string& name) const { return folder_.File(name); }

    // Runs the program with "--graph" and the arguments; returns its exit status and keeps its
    // standard error in Err.
    int Run(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
        // As from a script without a login session, where Qt finds no runtime folder.
        std::string line = "env -u XDG_RUNTIME_DIR " + Quote(VARIDEX_BINARY) + " --graph";
        // Quoting every argument on its own keeps paths with spaces or quotes as single arguments.
        for (const std::string& arg : args) line.append(" ").append(Quote(arg));
        // The error file lives inside the temporary folder, which is why folder listings expect a
        // stderr.txt beside the image.
        const std::string errPath = Path("stderr.txt");
        // Standard output goes to out (by default discarded) and standard error to the file; the
        // redirection truncates it, so each run starts it anew.
        line.append(" >").append(Quote(out)).append(" 2>").append(Quote(errPath));
        // On POSIX std::system returns the shell's wait status, which is decoded below rather than
        // compared directly.
        const int status = std::system(line.c_str());
        // Err is replaced on every call, so it always holds only the latest run's messages.
        Err = ReadBytes(errPath);
        // -1 stands for a shell that did not exit normally (for example one ended by a signal); no
        // test expects that value, so such a run fails.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Standard error of the most recent Run, read back as raw bytes.
    std::string Err;

private:
    TTempFolder folder_;
};

// Width and height from a PNG file's header; false when it is not a PNG file.
bool PngSize(const std::string& path, unsigned& width, unsigned& height) {
    // Binary mode keeps the signature's carriage return and line feed bytes intact.
    std::ifstream in(path, std::ios::binary);
    // 24 bytes cover the 8-byte signature, the first chunk's 4-byte length and 4-byte type, then
    // the 4-byte width and 4-byte height of the header chunk.
    unsigned char head[24] = {};
    // A file shorter than 24 bytes, or one that cannot be opened, fails here.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    // The fixed eight-byte signature every PNG file begins with.
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG requires IHDR as the first chunk, so its type sits at bytes 12 to 15 right after the
    // length.
    if (!std::equal(signature, signature + 8, head) || std::string(head + 12, head + 16) != "IHDR")
        return false;
    // Reads four bytes as a big-endian unsigned number; the bytes 00 00 04 20 give 1056.
    auto be = [&](int at) {
        return (unsigned{head[at]} << 24) | (unsigned{head[at + 1]} << 16) |
               (unsigned{head[at + 2]} << 8) | unsigned{head[at + 3]};
    };
    width = be(16);
    height = be(20);
    return true;
}

}   // namespace

// Without --size the image has the graph window's image area size, 1056 by 512.
TEST_F(GraphCommand, WritesThePngOfTheGraphWindowsImageArea) {
    const std::string out = Path("means.png");
    // The output image comes first and the data file second; exit status 0 means the image was
    // written.
    ASSERT_EQ(Run({out, DataPath("three.vrz")}), 0) << Err;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(PngSize(out, width, height));
    EXPECT_EQ(width, 1056u);
    EXPECT_EQ(height, 512u);
    EXPECT_EQ(Err, "");   // a script's error output stays clean
}

// An extension the program does not write is refused, not replaced: nothing is written.
TEST_F(GraphCommand, SizeAndOptionsAreHonouredAndOtherExtensionsRefused) {
    // The size option is valid here, so only the .jpg extension makes this run fail with status 2.
    const std::string asked = Path("means.jpg");
    ASSERT_EQ(Run({asked, DataPath("three.vrz"), "--size", "300x200"}), 2);
    // rfind with position 0 only matches at the start, so this checks that Err begins with the
    // message.
    EXPECT_EQ(Err.rfind("varidex: the output image " + asked + " must end in .png, .svg or .pdf\n",
                        0),
              0u)
        << Err;
    // Neither the asked-for name nor a PNG under another name may appear.
    EXPECT_FALSE(fs::exists(asked));
    EXPECT_FALSE(fs::exists(Path("means.png")));
    // All options in one run: a 300 by 200 image and exit 0 show none of them is rejected
    // alongside the others.
    ASSERT_EQ(Run({Path("means.png"), DataPath("three.vrz"), "--size", "300x200", "--error", "ci",
                   "--arrangement", "CxB", "--held", "2", "--transform", "sqrt"}),
              0)
        << Err;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(PngSize(Path("means.png"), width, height));
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 200u);
    // Only the image is left behind: no temporary files.
    std::vector<std::string> names;
    // Lists the temporary folder; sorting makes the comparison independent of directory order.
    for (const auto& entry : fs::directory_iterator(Path("")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // stderr.txt is expected because Run itself writes it into this folder.
    EXPECT_EQ(names, (std::vector<std::string>{"means.png", "stderr.txt"}));
}

// The extension picks the format case-insensitively: "means.PDF" is expected to be read back as
// "means.pdf" and to start with %PDF.
TEST_F(GraphCommand, SvgAndPdfByTheOutputsExtension) {
    struct TCase {
        // The name passed to the program.
        const char* Out;
        // The name the written file is read back under.
        const char* Written;
        const char* Start;   // the file's first bytes
    } cases[] = {{"means.svg", "means.svg", "<?xml"},
                 {"means.PDF", "means.pdf", "%PDF"},
                 {"means.pdf", "means.pdf", "%PDF"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Out);
        ASSERT_EQ(Run({Path(c.Out), DataPath("three.vrz"), "--size", "500x300"}), 0) << Err;
        const std::string text = ReadBytes(Path(c.Written));
        // rfind(..., 0) == 0 tests that the file starts with the expected bytes.
        EXPECT_EQ(text.rfind(c.Start, 0), 0u);
        // No PNG fallback is written beside the SVG or PDF.
        EXPECT_FALSE(fs::exists(Path("means.png")));
        // Only the SVG case checks its contents, since only there the axis texts are plain text.
        if (std::string(c.Start) == "<?xml") {
            // The axis texts are text, not pixels.
            EXPECT_NE(text.find(">Drug*Dose at early</text>"), std::string::npos);
            EXPECT_NE(text.find(">Level</text>"), std::string::npos);
            // The SVG's viewBox carries the size given with --size.
            EXPECT_NE(text.find("viewBox=\"0 0 500 300\""), std::string::npos);
        }
    }
}

// OUT "-": the same picture on standard output, in --format's type (PNG when not given), and
// nothing left in the temporary folder. --format that contradicts a file's extension is refused.
TEST_F(GraphCommand, DashWritesThePictureToStandardOutput) {
    // Each case first writes a reference file, then writes the same graph to standard output, and
    // compares the two byte for byte.
    const std::string data = DataPath("three.vrz");
    struct TCase {
        const char* Format;   // "" for none
        const char* File;
    } cases[] = {{"", "means.png"}, {"png", "means.png"}, {"svg", "means.svg"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        ASSERT_EQ(Run({Path(c.File), data, "--size", "400x300"}), 0) << Err;
        std::vector<std::string> args = {"-", data, "--size", "400x300"};
        // An empty Format means the option is left out, so the first case checks that PNG is the
        // default.
        if (*c.Format) args.push_back(std::string("--format=") + c.Format);
        // Standard output is redirected into the file "stdout" in the temporary folder.
        ASSERT_EQ(Run(args, Path("stdout")), 0) << Err;
        EXPECT_EQ(Err, "");
        // Equal bytes require the program to produce identical output for identical input across
        // two runs.
        EXPECT_EQ(ReadBytes(Path("stdout")), ReadBytes(Path(c.File)));
    }
    // The temporary folder of the copy is gone afterwards.
    const std::string temporary = Path("tmp");
    // A folder of its own to serve as TMPDIR, so leftovers of the program can be spotted.
    fs::create_directory(temporary);
    const char* const tmp = std::getenv("TMPDIR");
    // Copied because the string returned by getenv may not survive the setenv that follows.
    const std::string before = tmp ? tmp : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // The child shell inherits TMPDIR from this process; "--format" and "pdf" are given here as
    // two arguments rather than as --format=pdf.
    const int status = Run({"-", data, "--format", "pdf"}, Path("stdout"));
    // TMPDIR is restored before any assertion can end the test, so later tests see the original
    // environment.
    if (tmp)
        ::setenv("TMPDIR", before.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_EQ(status, 0) << Err;
    EXPECT_EQ(ReadBytes(Path("stdout")).rfind("%PDF", 0), 0u);
    // Only entries whose names start with "varidex-" count as leftovers of the program.
    for (const auto& entry : fs::directory_iterator(temporary))   // Qt may keep its runtime folder
        EXPECT_NE(entry.path().filename().string().rfind("varidex-", 0), 0u) << entry.path();

    // Each refused call must exit with 2 and name the problem on standard error.
    const struct {
        std::vector<std::string> Args;
        const char* Problem;
    } refused[] = {
        {{Path("g.png"), data, "--format=svg"},
         "--format does not match the extension of the output image "},
        {{"-", data, "--format=jpg"}, "invalid value jpg for --format (png, svg or pdf)"},
        {{"-", data, "--format=.svg"}, "invalid value .svg for --format (png, svg or pdf)"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Run(c.Args), 2);
        EXPECT_NE(Err.find(c.Problem), std::string::npos) << Err;
    }
    // The mismatched --format run must leave no file under either extension.
    EXPECT_FALSE(fs::exists(Path("g.png")));
    EXPECT_FALSE(fs::exists(Path("g.svg")));
}

// Like DataPath, but under the "results" subfolder of the test data.
std::string ResultsPath(const std::string& name) {
    return std::string(VARIDEX_TEST_DATA) + "/results/" + name;
}

// Each option set is run in all three formats, covering both the "--plot qq" and the "--plot=qq"
// spellings.
TEST_F(GraphCommand, QQPlotAndWithinIntervalInEveryFormat) {
    struct TCase {
        std::vector<std::string> Options;
        const char* Data;
        const char* Caption;   // a text of the SVG
    } cases[] = {
        {{"--plot", "qq"}, "mixed.vrz", ">Normal Q-Q plot of the residuals</text>"},
        {{"--plot=qq"}, "between.vrz", ">Theoretical quantiles</text>"},
        {{"--error", "morey"}, "within.vrz", ">Level</text>"},
        {{"--error=morey", "--plot=means"}, "mixed.vrz", ">Group*Time</text>"},
    };
    for (const TCase& c : cases) {
        for (const char* extension : {".png", ".svg", ".pdf"}) {
            const std::string out = Path(std::string("plot") + extension);
            std::vector<std::string> args{out, ResultsPath(c.Data)};
            args.insert(args.end(), c.Options.begin(), c.Options.end());
            SCOPED_TRACE(c.Data + std::string(" ") + c.Options.front() + extension);
            ASSERT_EQ(Run(args), 0) << Err;
            EXPECT_EQ(Err, "");
            const std::string bytes = ReadBytes(out);
            // The expected leading bytes for each extension: the PNG signature's start, an XML
            // declaration, or %PDF.
            const std::string start = extension == std::string(".png")   ? "\x89PNG"
                                      : extension == std::string(".svg") ? "<?xml"
                                                                         : "%PDF";
            EXPECT_EQ(bytes.rfind(start, 0), 0u);
            if (extension == std::string(".svg"))
                EXPECT_NE(bytes.find(c.Caption), std::string::npos);
            // The next case reuses the same file name, so removing it keeps a stale image from
            // passing the checks.
            fs::remove(out);
        }
    }
    // The Q-Q plot is not the means graph, and the within interval moves the bars.
    ASSERT_EQ(Run({Path("means.svg"), ResultsPath("within.vrz")}), 0) << Err;
    ASSERT_EQ(Run({Path("qq.svg"), ResultsPath("within.vrz"), "--plot", "qq"}), 0) << Err;
    ASSERT_EQ(Run({Path("ci.svg"), ResultsPath("within.vrz"), "--error", "ci"}), 0) << Err;
    ASSERT_EQ(Run({Path("morey.svg"), ResultsPath("within.vrz"), "--error", "morey"}), 0) << Err;
    // Different bytes show that the Q-Q plot is not the means graph drawn again.
    EXPECT_NE(ReadBytes(Path("means.svg")), ReadBytes(Path("qq.svg")));
    // The same data with the ci and morey intervals must give different SVGs, so the interval
    // choice changes the drawing.
    EXPECT_NE(ReadBytes(Path("ci.svg")), ReadBytes(Path("morey.svg")));
}

// Status 1 appears only for the data problem (empty cells); every usage, option and file error
// expects 2.
TEST_F(GraphCommand, ExitStatuses) {
    // A plain file, so that "plain/g.png" has a file where its parent folder should be.
    WriteBytes(Path("plain"), "x");
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Status;
        const char* Error;   // part of the message on standard error
    };
    const std::string out = Path("g.png");
    const std::string three = DataPath("three.vrz");
    const TCase cases[] = {
        {"no arguments", {}, 2, "needs an output image and a data file"},
        {"no data file", {out}, 2, "needs an output image and a data file"},
        {"unknown option", {out, three, "--colour", "red"}, 2, "unknown option --colour"},
        {"option without value", {out, three, "--error"}, 2, "--error needs a value"},
        {"unknown error choice", {out, three, "--error", "range"}, 2, "invalid value range"},
        {"size without height", {out, three, "--size", "300"}, 2, "invalid value 300"},
        {"size of nothing", {out, three, "--size", "0x10"}, 2, "invalid value 0x10"},
        {"size too large", {out, three, "--size", "9000x10"}, 2, "invalid value 9000x10"},
        {"held level zero", {out, three, "--held", "0"}, 2, "invalid value 0 for --held"},
        {"unknown transform", {out, three, "--transform", "cube"}, 2, "invalid value cube"},
        {"held level past the factor", {out, three, "--held", "3"}, 2, "held level 3"},
        {"three-factor arrangement",
         {out, DataPath("two.vrz"), "--arrangement", "AxC"},
         2,
         "needs a design with three factors"},
        {"unknown plot", {out, three, "--plot", "box"}, 2, "invalid value box for --plot"},
        {"within interval without a within factor",
         {out, three, "--error", "morey"},
         2,
         "--error morey needs a design with a within-subject factor"},
        {"no such file", {out, DataPath("missing.vrz")}, 2, "missing.vrz"},
        {"file without a design", {out, DataPath("nodesign.csv")}, 2, ""},
        {"empty cell", {out, DataPath("holed.vrz")}, 1, "empty cells"},
        {"output folder is a file", {Path("plain/g.png"), three}, 2, "plain/g.png"},
    };
    // For the case with an empty expected message, find("") always matches, so only the non-empty
    // check applies to it.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Run(c.Args), c.Status) << Err;
        EXPECT_FALSE(Err.empty());
        EXPECT_NE(Err.find(c.Error), std::string::npos) << Err;
        // No failing run may create the output image.
        EXPECT_FALSE(fs::exists(out));
    }
}

// The output path is a folder holding a file; the run must fail with 2 and leave both untouched.
TEST_F(GraphCommand, FailedWriteKeepsThePreviousImage) {
    // A folder named like the image stands in the way of the new file; whatever is there
    // stays as it was.
    const std::string out = Path("keep.png");
    fs::create_directories(out);
    WriteBytes(Path("keep.png/inside"), "old");
    EXPECT_EQ(Run({out, DataPath("three.vrz")}), 2) << Err;
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_EQ(ReadBytes(Path("keep.png/inside")), "old");
}

// A picture named like one but leading to the data file (a symbolic or hard link) is refused in
// every format, and the data file stays as it was.
TEST_F(GraphCommand, OutputThatIsTheDataFileIsRefused) {
    // The data is copied into the temporary folder so that a wrong write would harm only the copy.
    const std::string data = Path("data.vrz");
    const std::string original = ReadBytes(DataPath("three.vrz"));
    WriteBytes(data, original);
    for (const char* name : {"out.png", "out.svg", "out.pdf"}) {
        const std::string out = Path(name);
        // The symbolic link carries an image extension but points at the data file; each format is
        // tried.
        fs::create_symlink(data, out);
        EXPECT_EQ(Run({out, data}), 2) << name;
        // The whole of standard error is compared, so the message must be the only output.
        EXPECT_EQ(Err, "varidex: the output file " + out + " is the data file " + data +
                           " itself; nothing was written. Write the graph to another file.\n");
        // Removing a symbolic link removes only the link, not the data file it points to.
        fs::remove(out);
    }
    // A hard link is the same file under a second name; only part of the message is checked here.
    fs::create_hard_link(data, Path("hard.png"));
    EXPECT_EQ(Run({Path("hard.png"), data}), 2);
    EXPECT_NE(Err.find("itself; nothing was written."), std::string::npos) << Err;
    // After all the refused runs the data file's bytes are unchanged.
    EXPECT_EQ(ReadBytes(data), original);
}
