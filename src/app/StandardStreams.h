// SPDX-License-Identifier: GPL-3.0-or-later
// "-" as a command's file: standard input is copied into a temporary file that the command opens
// like any other, and a file written into a temporary folder is copied to standard output.
// The temporary folder and its files are removed when the object goes.
#pragma once

#include <ostream>
#include <string>

class TStandardStreamFile {
public:
    TStandardStreamFile() = default;
    TStandardStreamFile(const TStandardStreamFile&) = delete;
    TStandardStreamFile& operator=(const TStandardStreamFile&) = delete;
    ~TStandardStreamFile();

    // Makes the temporary folder and names the file in it "stdin" or "stdout" with extension
    // (".vrz"). False with the reason in error when the folder cannot be made.
    bool Make(const std::string& name, const std::string& extension, std::string& error);
    // Copies all of standard input into the file.
    bool ReadStandardInput(std::string& error);
    // Copies the file to out; false when it cannot be read or out fails.
    bool CopyTo(std::ostream& out, std::string& error) const;

    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};
