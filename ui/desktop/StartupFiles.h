#pragma once

// The files and folders a file manager hands the program at start ("Open
// with"), taken as if they had been dropped on the window.

#include <QStringList>

#include <string>
#include <vector>

// Each argument as a path in the carrier of PathToQString: a "file:" URL by
// its percent-decoded bytes, a plain path as its bytes, made absolute
// against WorkingDirectory (the process's own, as getcwd gives it) the way
// a drop names files, without "." or empty parts, and with the ".." that
// go up WorkingDirectory taken out.
QStringList StartupFiles(const std::vector<std::string>& Arguments,
                         const std::string& WorkingDirectory);
