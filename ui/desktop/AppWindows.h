#pragma once

// The program's two windows: the main window and the hidden tag editor.

// Creates MainForm and ID3TagForm (hidden) and sets the two globals.
void CreateWindows();
// Destroys both and clears the globals.
void DestroyWindows();

// Application-wide settings made before any window exists: the title that
// captions the windows and message boxes, and the program's icon.
void InitApplication();
