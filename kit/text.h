#pragma once
// Inside the kit: starting and stopping text. Not for the game.

// Finds the default font and resets its size to 16. False when FreeType cannot start; a missing default face
// is not a failure (one line on stderr, and text is then not drawn).
bool TextStart();
// Deletes every font. Font handles stay unused afterwards, as everywhere in the kit.
// `releaseFontSearch` lets fontconfig release what it loaded too; a kit that showed a window keeps it, since other
// libraries of the program (on Wayland, the window's decorations) may still use it and FcFini under them aborts.
void TextStop(bool releaseFontSearch);
