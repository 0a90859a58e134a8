// SPDX-License-Identifier: GPL-3.0-or-later
// The user guide and the example data sets that come with the program: where they are
// installed (beside the program's share folder, or in the build tree), the guide's window
// and the list of examples for File > Open example.
#pragma once

#include <QPointer>
#include <string>
#include <vector>

// The guide's HTML file; empty when it is not installed.
std::string UserGuidePath();
class QTextBrowser;

// Shows the guide in guideWindow, a window of its own made when there is none yet (it deletes
// itself when closed, which clears the pointer); false when the guide is not installed.
bool ShowUserGuide(QPointer<QTextBrowser>& guideWindow);

// The example data files (full names, sorted), empty when none are installed.
std::vector<std::string> ExampleFiles();
