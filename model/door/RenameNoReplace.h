#pragma once

// The one way a file is renamed: never over another file, also on file
// systems that cannot refuse to replace by themselves.

#include "names/PathRules.h"

#include <string>

// Renames From to To without ever replacing a file that To names, also when
// one appears at the last moment. When To is From under another letter case
// (A to Z) on a file system that ignores case, the rename goes ahead: by the
// names alone under CaseInsensitive (some drivers give each spelling an
// inode of its own), when both names are one file otherwise. Any other
// existing To fails, another hard link of the same file included. False
// with errno set when the file system refuses or To is taken.
bool RenameNoReplace(const std::string& From, const std::string& To,
                     TNameRules Rules = TNameRules::Posix);
