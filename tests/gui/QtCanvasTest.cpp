// SPDX-License-Identifier: GPL-3.0-or-later
// The graph drawn on the Qt canvas: written as a PNG file, read back and checked for its size
// and for the line colours at the plotted points; the double-size clipboard copy; and the same
// drawing as SVG and PDF.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <filesystem>

#include "app/Document.h"
#include "app/ScriptedPlatformServices.h"
#include "graph/GraphRenderer.h"
#include "gui/QtCanvas.h"
#include "results/Results.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace {

// Three positions and two lines: line 1 rises (1, 2, 3), line 2 goes up and down (2, 5, 4).
TGraphData TwoLines() {
    TGraphData data;
    data.Reset(3, 4);
    const float means[2][3] = {{1, 2, 3}, {2, 5, 4}};
    for (int p = 1; p <= 3; ++p) {
        data.SetPositionName(p, std::string("a").append(std::to_string(p)));
        for (int l = 1; l <= 2; ++l) {
            data.SetValue(p, l, means[l - 1][p - 1]);
            data.SetValue(p, 2 + l, 0.5f);
        }
    }
    data.SetLineName(1, "b1");
    data.SetLineName(2, "b2");
    data.Ready = true;
    return data;
}

// No markers, so the lines themselves pass through the plotted points.
TGraphOptions Unmarked() {
    TGraphOptions options;
    options.RangeMin = 0;
    options.RangeMax = 6;
    options.TickSpacing = 1;
    options.MarkerSize = 0;
    return options;
}

QColor PixelAt(const QImage& image, TCanvasPoint p) { return image.pixelColor(p.X, p.Y); }

}   // namespace

TEST(QtCanvas, SavedPngHasTheSizeAndTheLineColours) {
    TScriptedPlatformServices script;
    TTempFolder dir;
    const std::string asked = dir.File("means.jpg");
    const QString written = QString::fromStdString(dir.File("means.png"));

    TQtCanvas canvas;
    const TGraphData data = TwoLines();
    TGraphDrawRequest request;
    request.ClientWidth = 640;
    request.ClientHeight = 480;
    request.FileName = asked;
    TGraphLayout L = DrawGraph(canvas, data, Unmarked(), request, TLocaleFormat{});
    ASSERT_TRUE(L.Drawn);
    OutputGraphPicture(canvas, request, L);
    EXPECT_TRUE(L.Messages.empty());
    EXPECT_EQ(L.SavedAs, written.toStdString());
    EXPECT_FALSE(std::filesystem::exists(asked));

    QImage image;
    ASSERT_TRUE(image.load(written, "PNG"));
    EXPECT_EQ(image.width(), 640);
    EXPECT_EQ(image.height(), 480);
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 255, 255));
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(PixelAt(image, L.PlotPoint(data, p, 1)), QColor(0, 0, 255));
        EXPECT_EQ(PixelAt(image, L.PlotPoint(data, p, 2)), QColor(255, 0, 0));
    }
    // The frame's left edge is black, g pixels left of the plot.
    EXPECT_EQ(image.pixelColor(L.Left - L.Gap, (L.Top + L.Bottom) / 2), QColor(0, 0, 0));

    // Saving again replaces the file; a folder that does not exist is reported and nothing is
    // written.
    request.FileName = written.toStdString();
    L = DrawGraph(canvas, data, Unmarked(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    EXPECT_EQ(L.SavedAs, written.toStdString());
    request.FileName = dir.File("missing/means.png");
    TGraphLayout failed = DrawGraph(canvas, data, Unmarked(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, failed);
    EXPECT_TRUE(failed.OutputFailed);
    ASSERT_EQ(failed.Messages.size(), 1u);
    EXPECT_NE(failed.Messages[0].Text.find("missing/means.png"), std::string::npos);
    const QDir folder(QString::fromStdString(dir.Path()));
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{"means.png"});
    ASSERT_TRUE(image.load(written, "PNG"));
    EXPECT_EQ(image.size(), QSize(640, 480));
}

TEST(QtCanvas, CopyGivesADoubleSizeBitmap) {
    TQtCanvas canvas;
    const TGraphData data = TwoLines();
    TGraphDrawRequest request;
    request.ClientWidth = 300;
    request.ClientHeight = 200;
    request.Copy = true;
    TGraphLayout L = DrawGraph(canvas, data, Unmarked(), request, TLocaleFormat{});
    OutputGraphPicture(canvas, request, L);
    ASSERT_TRUE(L.CopyReady);
    const TImage image = canvas.ToImage();
    ASSERT_EQ(image.Width, 600);
    ASSERT_EQ(image.Height, 400);
    ASSERT_EQ(image.Pixels.size(), 600u * 400u);
    const TCanvasPoint p = L.PlotPoint(data, 2, 2);
    EXPECT_EQ(image.Pixels[static_cast<std::size_t>(p.Y) * 600 + p.X] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(image.Pixels[0], 0xFFFFFFFFu);
}

TEST(QtCanvas, TextMetricsFollowTheFontSize) {
    TQtCanvas canvas;
    canvas.SetSize(10, 10);
    TGraphFont font;
    font.Size = 18;
    canvas.SetFont(font);
    const int height = canvas.TextHeight("X");
    const int width = canvas.TextWidth("Level");
    EXPECT_GE(height, 24);   // 18 points: 24-pixel characters
    EXPECT_LT(height, 40);
    EXPECT_GT(width, 0);
    font.Size = 36;
    canvas.SetFont(font);
    EXPECT_GT(canvas.TextWidth("Level"), width);
    EXPECT_GT(canvas.TextHeight("X"), height);
}

// The program's --graph option draws the same picture as the graph window's renderer: run it on
// a three-factor file and compare with the picture drawn here from the same analysis.
TEST(QtCanvas, CommandLineGraphMatchesTheRenderer) {
    TTempFolder dir;
    const QString data = QString(VARIDEX_TEST_DATA) + "/graph/three.vrz";
    const QString out = QString::fromStdString(dir.File("three.png"));
    QProcess program;
    program.start(VARIDEX_BINARY, {"--graph", out, data, "--size", "700x420"});
    ASSERT_TRUE(program.waitForFinished(60000));
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    QImage written;
    ASSERT_TRUE(written.load(out, "PNG"));
    ASSERT_EQ(written.size(), QSize(700, 420));

    TScriptedPlatformServices script;
    TDocument doc{script};
    ASSERT_TRUE(doc.OpenTextFile(data.toStdString()));
    ASSERT_TRUE(doc.ComputeResults());
    TGraphData graph;
    TGraphOptions options;
    TMessages messages;
    ASSERT_TRUE(ReadGraf(graph, options, TGraphSelection{}, doc.Design, doc.Results.Conditions,
                         messages, TLocaleFormat{}));
    // "AxB" at Time early: lines low, mid, high over placebo and active; means 2, 8 / 4, 10 /
    // 6, 12 (column j holds j, j + 1, j + 2).
    EXPECT_EQ(options.Caption, "Drug*Dose at early");
    EXPECT_FLOAT_EQ(graph.Value(2, 3), 12.0f);
    TQtCanvas canvas;
    TGraphDrawRequest request;
    request.ClientWidth = 700;
    request.ClientHeight = 420;
    const TGraphLayout L = DrawGraph(canvas, graph, options, request, TLocaleFormat{});
    ASSERT_TRUE(L.Drawn);
    EXPECT_EQ(canvas.Image().convertToFormat(QImage::Format_RGB32),
              written.convertToFormat(QImage::Format_RGB32));

    // Each line's colour halfway between its two points and on its markers' outlines.
    const QColor colours[3] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 128, 0)};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const TCanvasPoint a = L.PlotPoint(graph, 1, k), b = L.PlotPoint(graph, 2, k);
        EXPECT_EQ(written.pixelColor((a.X + b.X) / 2, (a.Y + b.Y) / 2), colours[k - 1]);
        EXPECT_EQ(written.pixelColor(b.X, b.Y - L.Radius), colours[k - 1]);
    }
}

// A name with a character that XML 1.0 forbids (here U+0001) still gives a well-formed SVG: the
// character is written as U+FFFD (which Qt may put in a text element of its own), the rest of
// the name as it is.
TEST(QtCanvas, SvgOfANameWithAControlCharacterIsWellFormed) {
    TQtCanvas canvas;
    TGraphData data = TwoLines();
    data.SetLineName(1,
                     "\x01"
                     "ctl");
    TGraphDrawRequest request;
    request.ClientWidth = 640;
    request.ClientHeight = 400;
    ASSERT_TRUE(DrawGraph(canvas, data, Unmarked(), request, TLocaleFormat{}).Drawn);
    QXmlStreamReader xml(QByteArray::fromStdString(canvas.ToSvg()));
    QStringList texts;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text"))
            texts << xml.readElementText().trimmed();
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(texts.join("").contains(QString(QChar(0xFFFD)) + "ctl"))
        << texts.join("|").toStdString();
}

// The vector files are the same drawing as the PNG: the SVG is XML holding every text as text;
// the PDF, rendered by poppler's pdftoppm at 96 dots per inch, gives the PNG's picture at its
// size, apart from the smoothing of edges (the PNG draws without antialiasing) and the
// rasterising of the glyphs.
TEST(QtCanvas, SvgAndPdfAreTheSameDrawingAsThePng) {
    TScriptedPlatformServices script;
    TTempFolder dir;
    TQtCanvas canvas;
    TGraphData data = TwoLines();
    data.LineFactorName = "B";
    TGraphOptions options = Unmarked();
    options.MarkerSize = 6;
    TGraphDrawRequest request;
    request.ClientWidth = 640;
    request.ClientHeight = 400;
    request.ErrorIndex = 1;
    const TGraphLayout L = DrawGraph(canvas, data, options, request, TLocaleFormat{});
    ASSERT_TRUE(L.Drawn);
    std::string error;
    const std::string png = dir.File("g.png");
    const std::string svg = dir.File("g.svg");
    const std::string pdf = dir.File("g.pdf");
    ASSERT_TRUE(canvas.SavePicture(png, TPictureFormat::Png, error)) << error;
    ASSERT_TRUE(canvas.SavePicture(svg, TPictureFormat::Svg, error)) << error;
    ASSERT_TRUE(canvas.SavePicture(pdf, TPictureFormat::Pdf, error)) << error;

    QXmlStreamReader xml(QByteArray::fromStdString(ReadBytes(svg)));
    QStringList texts;
    QString viewBox;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("svg"))
            viewBox = xml.attributes().value("viewBox").toString();
        if (xml.name() == QLatin1String("text")) texts << xml.readElementText().trimmed();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(viewBox, "0 0 640 400");
    for (const char* text : {"ANOVA", "DV", "Level", "a1", "a3", "0", "6", "B", "b1", "b2"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(canvas.ToSvg().rfind("<?xml", 0), 0u);

    EXPECT_EQ(ReadBytes(pdf).rfind("%PDF", 0), 0u);

    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QProcess render;
    render.start(pdftoppm, {"-r", "96", "-png", "-singlefile", QString::fromStdString(pdf),
                            QString::fromStdString(dir.File("rendered"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QImage rendered, drawn;
    ASSERT_TRUE(rendered.load(QString::fromStdString(dir.File("rendered.png")), "PNG"));
    ASSERT_TRUE(drawn.load(QString::fromStdString(png), "PNG"));
    ASSERT_EQ(rendered.size(), drawn.size());
    // Pixels that differ by more than a quarter of the scale in some channel: edges only.
    int far = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y), b = rendered.pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 64 || std::abs(a.green() - b.green()) > 64 ||
                std::abs(a.blue() - b.blue()) > 64)
                ++far;
        }
    EXPECT_LT(far, drawn.width() * drawn.height() / 100) << far << " pixels differ";
    // Halfway between its points each line has its colour in both.
    const QColor colours[2] = {QColor(0, 0, 255), QColor(255, 0, 0)};
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const TCanvasPoint a = L.PlotPoint(data, 2, k), b = L.PlotPoint(data, 3, k);
        EXPECT_EQ(rendered.pixelColor((a.X + b.X) / 2, (a.Y + b.Y) / 2), colours[k - 1]);
        EXPECT_EQ(drawn.pixelColor((a.X + b.X) / 2, (a.Y + b.Y) / 2), colours[k - 1]);
    }
}
