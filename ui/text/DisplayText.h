#pragma once

// Where the byte strings of the model meet the QStrings of Qt. Tag texts and
// file names on old collections are often Latin-1, not UTF-8, and paths must
// reach the file system with their exact bytes.

#include "codepage/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

// Valid UTF-8 is shown as UTF-8; anything else in the code page of the
// list's tags (ShowTextInCodePage), so every byte shows as some character
// and nothing is dropped from view.
QString BytesToDisplay(std::string_view Bytes);
// The code page text that is not UTF-8 is shown in from now on;
// Windows-1252 at first.
void ShowTextInCodePage(TCodePage Page);

// A file name or tag text as a row shows it: like BytesToDisplay, but a
// character that would show as nothing or as blank space, or reorder the
// text around it (a tab or line feed from a tag, a C1 control from a
// Windows-1252 tag, a direction override), shows as the replacement
// character U+FFFD, so a row never hides what a name holds.
QString NameToDisplay(std::string_view Bytes);

// A lossless carrier of a path's bytes in a QString: valid UTF-8 becomes its
// characters (the same QString Qt itself would make), and each byte of an
// invalid sequence becomes the lone surrogate U+DC80 + byte, which no real
// character uses. PathFromQString turns either kind back into the bytes.
QString PathToQString(std::string_view Bytes);
std::string PathFromQString(const QString& Path);

// The text of an edit as UTF-8, as the model takes text.
std::string TextToBytes(const QString& Text);
