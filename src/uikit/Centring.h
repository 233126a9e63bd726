#pragma once
// Windows open centred on the screen with their frame (caption and border) included. The
// window manager tells the frame only once a window is on screen, so a window is placed
// first by the frame of a window of the program already on screen (the same manager
// draws the same frame), and placed again once its own frame is known.

class QWidget;

// Moves window so that its outer rectangle is centred on the available screen area.
void CentreWithFrame(QWidget* window);
// Calls done (if any) and centres window again the first time it is on screen with its
// frame known; window must not be shown yet.
void CentreAgainWhenFramed(QWidget* window, void (*done)(QWidget*) = nullptr);
