// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandGuard.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>

#include "sheet/CellBuffer.h"

const char* const OutOfMemoryMessage =
    "There is not enough memory for this command; it was stopped.";

const char* const NoDisplayMessage =
    "varidex: no display is available, so the desktop program cannot start (DISPLAY is not "
    "set or cannot be reached).\n"
    "Without a display, use --report FILE for the results or --graph OUT.png FILE for the "
    "graph; 'varidex --help' lists the options.";

TExitStatus RunGuarded(const std::function<TExitStatus()>& command) {
    try {
        // The handlers go from narrowest to widest. std::bad_alloc derives from std::exception, so
        // it must come first to get its own message.
        return command();
    } catch (const std::bad_alloc&) {
        // The command's memory has been given back by now; the text needs none.
        std::cerr << OutOfMemoryMessage << '\n';
    } catch (const std::exception& error) {
        std::cerr << "The command was stopped: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "The command was stopped by an unexpected error.\n";
    }
    // This is reached only after a handler has written its line.
    return TExitStatus::Failed;
}

bool OutputWritten(std::ostream& out) {
    out.flush();
    // A stream's failure state stays once set, so a write that failed before this flush is
    // reported too, not only the flush itself.
    if (out) return true;
    std::cerr << "varidex: the output could not be written\n";
    return false;
}

std::string AnalysisNotRunMessage(const TCellBuffer* buffer) {
    // A null buffer counts as no rows and no columns.
    const int rows = buffer ? buffer->DataRows : 0;
    const int cols = buffer ? buffer->DataColumns : 0;
    const auto count = [](int n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    // count picks the plural by the number: rows 1 and columns 0 give "1 data row and 0 data
    // columns".
    std::string text = "Unable to perform ANOVA - the data has " + count(rows, "data row") +
                       " and " + count(cols, "data column") + "; at least 2 of each are needed.";
    // The hint about separators is added only when no data row was read at all.
    if (rows == 0)
        text +=
            " A line of a data file is a data row only when a separator (a tab, a comma, a "
            "blank) stands between its values.";
    return text;
}

bool DisplayAvailable(const char* platform, const char* display, const char* waylandDisplay) {
    const auto set = [](const char* value) { return value && *value; };
    // With QT_QPA_PLATFORM unset or empty, either display variable being non-empty is enough.
    if (!set(platform)) return set(display) || set(waylandDisplay);
    // A list of platforms ("wayland;xcb") is tried in order: one that can start is enough.
    std::string_view list(platform);
    while (!list.empty()) {
        const auto end = list.find(';');
        std::string_view name = list.substr(0, end);
        if (const auto colon = name.find(':'); colon != std::string_view::npos)
            name = name.substr(0, colon);   // "xcb:option" and the like
        // Empty names, as from ";;" or a trailing ";", are skipped. "wayland;xcb" with only
        // DISPLAY set fails on wayland and then succeeds on xcb.
        if (name == "xcb") {
            if (set(display)) return true;
        } else if (name.rfind("wayland", 0) == 0) {
            if (set(waylandDisplay)) return true;
        } else if (!name.empty()) {
            return true;   // offscreen, vnc, eglfs, linuxfb…: no display server needed
        }
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    // Every named platform needed a display variable that is not set.
    return false;
}
