// Shared pieces of the fuzz targets: a platform that swallows every message (the readers
// report bad input through message boxes, which would flood a fuzzing run), and a check that
// stops the run with a readable reason, both under libFuzzer and in the corpus replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PlatformServices.h"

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

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)
