#pragma once
// Inside the kit: the draws of one frame, recorded as they are made and carried out together when the frame is
// shown or read. Recording lets a frame be drawn in row bands on several cores, and lets a frame that repeats
// the previous one exactly be left as it already stands.

#include <pixman.h>

#include <cstdint>
#include <vector>

// One composite or fill, with everything the clip area and blend mode decided already in it. The images are
// referenced for as long as the command lives and are never changed once they are in a list, so a command
// can outlive the picture or font it came from, and equal pointers mean equal pixels.
struct DrawCommand {
    pixman_op_t op = PIXMAN_OP_SRC;
    pixman_image_t* source = nullptr;  // null: a fill with `colour`
    pixman_image_t* mask = nullptr;
    pixman_color_t colour{};           // premultiplied, for fills
    pixman_box32_t target{};           // on the screen, inside the clip area, never empty
    int32_t sourceX = 0, sourceY = 0;  // the source pixel that meets the target's top-left corner
    int32_t maskX = 0, maskY = 0;      // likewise for the mask
};

class DrawList {
public:
    DrawList() = default;
    ~DrawList();
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;

    // Takes a reference on the command's images.
    void Add(const DrawCommand& command);
    void Clear();
    bool Empty() const { return commands_.empty(); }
    const std::vector<DrawCommand>& Commands() const { return commands_; }
    void Swap(DrawList& other) { commands_.swap(other.commands_); }

    // Removes the commands whose every pixel a later opaque draw or fill replaces anyway.
    void DropHidden();
    // The same commands with the same images, in the same order.
    bool SameAs(const DrawList& other) const;
    // Whether every screen pixel ends up as some opaque draw or fill put it, whatever was there before: then
    // drawing the list again over its own result changes nothing.
    bool CoversScreen(int width, int height) const;
    // Row boundaries that give `bands` bands of about the same work: bands + 1 rows from 0 to `height`.
    std::vector<int> BalancedBands(int bands, int height) const;
    // Rough cost of drawing the list, in pixels.
    int64_t Work() const;

    // Draws the part of every command that falls on rows [top, bottom) into `target`.
    void Draw(pixman_image_t* target, int top, int bottom) const;

private:
    std::vector<DrawCommand> commands_;
};
