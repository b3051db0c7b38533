#pragma once
// The game's own record of its pacing: with FLOEWARD_FRAME_LOG=FILE in the environment, the time of every frame's
// present goes into FILE, one line each, in milliseconds since the log was opened. Anyone can then see how
// evenly the frames flow (and where a scene switch held the screen) without a profiler. The present of a frame
// in which one screen handed over to another, and the present after it (the new screen's first update, which
// loads what it draws), carry the word "switch" after the time, so steady play can be told from switches. A
// present that could not show the frame (the window's renderer or surface failed) ends its line with "failed".

// Opens the file the environment names, if any; a file that cannot be made is one line on stderr and no log.
void StartFrameLog();
// Writes the present that has just happened, `shown` or not; nothing without a log. A write that fails is one
// line on stderr and the end of the log.
void LogPresent(bool shown);
// This frame hands over to another screen.
void LogScreenSwitch();
void StopFrameLog();
