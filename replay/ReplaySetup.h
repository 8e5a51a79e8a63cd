// Puts the replay, account and annotation windows into the program: the
// user-centre page of the main view, its side-bar actions (market replay,
// bill replay), the annotation rows and editor, and the voice player's stop
// when the main frame closes. Called once at start-up.
#pragma once

void InstallReplayWindows();
