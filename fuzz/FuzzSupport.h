// Shared pieces of the fuzz targets: a platform that swallows every message (the readers
// report bad input through message boxes, which would flood a fuzzing run), and a check that
// stops the run with a readable reason, both under libFuzzer and in the corpus replay; and the
// round-trip check of the data readers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PlatformServices.h"
#include "sheet/Sheet.h"

class TSilentPlatformServices : public IPlatformServices {
public:
    void ShowMessage(const std::string&, TMessageKind) override {}
    TAnswer Ask(const std::string&, TButtons, TMessageKind) override { return TAnswer::Cancel; }
    bool RunOpenDialog(TFileDialog&) override { return false; }
    bool RunSaveDialog(TFileDialog&) override { return false; }
    std::string ClipboardText() override { return std::string(); }
    void SetClipboardText(const std::string&) override {}
    void SetClipboardImage(const TImage&) override {}
};

// Installs the silent services once per process.
inline void InstallSilentPlatform() {
    static TSilentPlatformServices services;
    SetPlatform(&services);
}

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// A sheet read back from what was written holds the same data cells as the sheet written.
inline void CheckSameDataCells(const TSheet& reread, const TSheet& sheet) {
    FUZZ_CHECK(reread.RowCount() == sheet.RowCount());
    FUZZ_CHECK(reread.ColCount() == sheet.ColCount());
    for (int r = TSheet::FixedRows; r < sheet.RowCount(); ++r)
        for (int c = 1; c < sheet.ColCount(); ++c)
            FUZZ_CHECK(reread.Cell(c, r) == sheet.Cell(c, r));
}
