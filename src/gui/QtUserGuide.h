// SPDX-License-Identifier: GPL-3.0-or-later
// The user guide and the example data sets that come with the program: where they are
// installed (beside the program's share folder, or in the build tree), the guide's window
// and the list of examples for File > Open example.
#pragma once

#include <string>
#include <vector>

// The guide's HTML file; empty when it is not installed.
std::string UserGuidePath();
// Shows the guide in a window of its own (one for the program); false when it is not
// installed.
bool ShowUserGuide();

// The example data files (full names, sorted), empty when none are installed.
std::vector<std::string> ExampleFiles();
