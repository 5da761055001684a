#pragma once

// The recursive search behind "Add folder".

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Every file below Directory whose name ends in Extension (letters compared
// without regard to case of A to Z): a folder's own files first, in the
// order the file system lists them, then its subfolders depth-first in the
// same order. Symbolic links to folders are not followed, so a link loop
// ends; a folder that cannot be listed adds nothing.
// EachFolder, when given, is called after every folder listed, with the
// number of files found so far. TooLong, when given, gets the folders not
// searched because their path is longer than the system opens (PATH_MAX),
// so that they can be named.
std::vector<std::string> FindFiles(const std::string& Directory, std::string_view Extension,
                                   const std::function<void(std::size_t Found)>& EachFolder = {},
                                   std::vector<std::string>* TooLong = nullptr);
