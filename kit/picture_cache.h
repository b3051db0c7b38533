#pragma once
// Inside the kit: decoded pictures by resolved path, so that a picture file is decoded once and every later load of
// it (a new handle each time) shares the same pixels. Pictures in use are kept, and unused ones while all kept
// pictures come to less than a bound, the least recently loaded let go first. A load checks the file's identity
// (device, inode, size, modification time), so a changed file is decoded again and a removed one fails to load. A
// background thread can decode pictures ahead of their first load: a load of a picture it has not reached
// decodes that one at once, a load of the one it is decoding waits for it alone. A translucent picture is kept
// without its straight colours (PngImage::translucent tells).

#include <memory>
#include <string>
#include <vector>

#include "kit/png_image.h"

using PicturePixels = std::shared_ptr<const PngImage>;

// The picture at `path` (as opened); null with the reason when it cannot be read.
PicturePixels LoadCachedPicture(const std::string& path, std::string& reason);
// Queues every `*.png` in `folder` for the background thread (which starts if it is not running), smallest file
// first, until the kept pictures reach the bound.
void PreloadPictures(const std::string& folder);
// Queues one picture a screen about to come will load: it is kept even past the bound, the least recently loaded
// unused pictures going for it.
void PreloadPicture(const std::string& path);
// Stops the background thread and forgets every entry (pixels still in use stay with their users).
void ClearPictureCache();
