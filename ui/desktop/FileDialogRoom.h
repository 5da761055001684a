#pragma once

// Qt's own file dialog opens with columns too narrow for the size, type and
// date of a file and a side bar too narrow for its place names, so each is
// cut short with an ellipsis. This gives them room.

class QFileDialog;

// Makes the dialog large enough to show its columns, and widens every
// column but the name, and the side bar, to what they hold each time a
// folder has been read. It never narrows what the user has widened.
void GiveFileDialogRoom(QFileDialog* Dialog);
