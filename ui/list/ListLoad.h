#pragma once

// Filling the list from a search ("Add folder", a drop) that the user may
// stop: the folders are searched and the files read into a new list while
// the window breathes and the progress bar follows, and Escape, the stop
// button or a close request ends it, leaving the list as it was.

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QProgressBar;
class QWidget;
class TMediaInfoList;

// A search that calls Step as it goes; Step shows that it goes on and ends
// the search when the user has stopped it.
using TFileSearch = std::function<std::vector<std::string>(const std::function<void()>& Step)>;

// Reads every file Search finds into Found, telling Counted how many it
// found before they are read, and hands Found to Take. Take runs while the
// load may still be stopped, so that a stop asked for meanwhile (a press
// of the stop button while the window breathes) is taken as one, not as a
// press once the load is done; the load is no longer stopped then. False
// when the user stopped it before Take.
bool LoadStoppably(const TFileSearch& Search, TMediaInfoList& Found, QProgressBar* Bar,
                   QWidget* StopButton, const std::function<void(std::size_t)>& Counted,
                   const std::function<void()>& Take);

// The ".mp3" files in Directory and its folders; TooLong gets the folders
// not searched because their path is too long to open.
std::vector<std::string> FilesInFolder(const std::string& Directory,
                                       const std::function<void()>& Step,
                                       std::vector<std::string>& TooLong);
// Dropped names (as PathToQString carries them): a folder stands for its
// ".mp3" files, as "Add folder" finds them, a ".mp3" file for itself.
std::vector<std::string> DroppedFiles(const QStringList& Names, const std::function<void()>& Step,
                                      std::vector<std::string>& TooLong);
// The log's lines for the folders a search could not open for the length
// of their path.
QStringList TooLongLines(const std::vector<std::string>& TooLong);

// Gives the system back the memory freed with a list that was replaced or a
// plan of one: the allocator would keep the pages of a hundred thousand
// entries otherwise, in the middle of its heap where it cannot trim them by
// itself.
void ReturnFreedMemory();
