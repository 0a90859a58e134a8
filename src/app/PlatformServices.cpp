#include "app/PlatformServices.h"

#include <iostream>

namespace {
TConsolePlatformServices& ConsoleServices() {
    static TConsolePlatformServices services;
    return services;
}
IPlatformServices* installed = nullptr;
}   // namespace

IPlatformServices& Platform() { return installed ? *installed : ConsoleServices(); }

void SetPlatform(IPlatformServices* services) { installed = services; }

void TConsolePlatformServices::ShowMessage(const std::string& text, TMessageKind) {
    std::cerr << text << '\n';
}

TAnswer TConsolePlatformServices::Ask(const std::string& text, TButtons, TMessageKind) {
    std::cerr << text << '\n';
    return Answer;
}

bool TConsolePlatformServices::RunOpenDialog(TFileDialog&) { return false; }
bool TConsolePlatformServices::RunSaveDialog(TFileDialog&) { return false; }
std::string TConsolePlatformServices::ClipboardText() { return clipboard_; }
void TConsolePlatformServices::SetClipboardText(const std::string& text) { clipboard_ = text; }
void TConsolePlatformServices::SetClipboardImage(const TImage&) {}
