#pragma once
// Text laid out in a narrow column (the replay viewer's strip, the play screen's keys hint): a line too wide for
// the column is broken at its " / " separators, then at its spaces, so that keys and their words keep whole.

#include <string>
#include <vector>

// The lines `text` takes in `font` within `width` pixels. A word wider than the column stays whole on its line.
std::vector<std::string> LinesWithin(int font, const std::string& text, int width);

// Draws `text` from (x, y) as LinesWithin lays it out, `spacing` apart; gives the y below its last line.
int DrawLinesWithin(int x, int y, int spacing, int colour, int font, const std::string& text, int width);
