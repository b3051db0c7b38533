#include "kit/draw_list.h"

#include <algorithm>
#include <tuple>

namespace {

// Hidden draws are looked for under the last this many opaque draws of a frame, which keeps the covered area a
// short list of boxes even in a frame of thousands of opaque sprites.
constexpr size_t MaxCovers = 64;

// What one composite call costs beyond its pixels, in pixels: finding the blitter, clipping, setting up rows.
constexpr int64_t CallCostInPixels = 512;

void Reference(const DrawCommand& command) {
    if (command.source) pixman_image_ref(command.source);
    if (command.mask) pixman_image_ref(command.mask);
}

void Release(const DrawCommand& command) {
    if (command.source) pixman_image_unref(command.source);
    if (command.mask) pixman_image_unref(command.mask);
}

auto Fields(const DrawCommand& c) {
    return std::tie(c.op, c.source, c.mask, c.colour.red, c.colour.green, c.colour.blue, c.colour.alpha,
                    c.target.x1, c.target.y1, c.target.x2, c.target.y2, c.sourceX, c.sourceY, c.maskX, c.maskY);
}

int64_t Area(const pixman_box32_t& box) { return int64_t{box.x2 - box.x1} * (box.y2 - box.y1); }

void AddToRegion(pixman_region32_t& region, const pixman_box32_t& box) {
    pixman_region32_union_rect(&region, &region, box.x1, box.y1, static_cast<unsigned>(box.x2 - box.x1),
                               static_cast<unsigned>(box.y2 - box.y1));
}

// An opaque draw or fill replaces what lies beneath, so the pixels it covers no longer depend on earlier ones.
bool Replaces(const DrawCommand& command) { return command.op == PIXMAN_OP_SRC && !command.mask; }

}  // namespace

DrawList::~DrawList() { Clear(); }

void DrawList::Add(const DrawCommand& command) {
    Reference(command);
    commands_.push_back(command);
}

void DrawList::Clear() {
    for (const DrawCommand& command : commands_) Release(command);
    commands_.clear();
}

void DrawList::DropHidden() {
    pixman_region32_t covered;  // what the opaque draws after the command looked at replace
    pixman_region32_init(&covered);
    size_t covers = 0;
    std::vector<DrawCommand> kept;
    kept.reserve(commands_.size());
    for (auto command = commands_.rbegin(); command != commands_.rend(); ++command) {
        if (covers > 0 && pixman_region32_contains_rectangle(&covered, &command->target) == PIXMAN_REGION_IN) {
            Release(*command);
            continue;
        }
        kept.push_back(*command);
        if (!Replaces(*command) || covers == MaxCovers) continue;
        AddToRegion(covered, command->target);
        ++covers;
    }
    pixman_region32_fini(&covered);
    commands_.assign(kept.rbegin(), kept.rend());
}

bool DrawList::SameAs(const DrawList& other) const {
    return std::equal(commands_.begin(), commands_.end(), other.commands_.begin(), other.commands_.end(),
                      [](const DrawCommand& a, const DrawCommand& b) { return Fields(a) == Fields(b); });
}

bool DrawList::CoversScreen(int width, int height) const {
    pixman_region32_t covered;
    pixman_region32_init(&covered);
    for (const DrawCommand& command : commands_) {
        if (Replaces(command)) AddToRegion(covered, command.target);
    }
    pixman_box32_t screen{0, 0, width, height};
    const bool whole = pixman_region32_contains_rectangle(&covered, &screen) == PIXMAN_REGION_IN;
    pixman_region32_fini(&covered);
    return whole;
}

int64_t DrawList::Work() const {
    int64_t work = 0;
    for (const DrawCommand& command : commands_) work += Area(command.target) + CallCostInPixels;
    return work;
}

std::vector<int> DrawList::BalancedBands(int bands, int height) const {
    // Work per row as a difference array: a command adds its width to each of its rows.
    std::vector<int64_t> change(static_cast<size_t>(height) + 1, 0);
    for (const DrawCommand& command : commands_) {
        const pixman_box32_t& box = command.target;
        change[static_cast<size_t>(box.y1)] += box.x2 - box.x1 + CallCostInPixels;
        change[static_cast<size_t>(box.y1) + 1] -= CallCostInPixels;
        change[static_cast<size_t>(box.y2)] -= box.x2 - box.x1;
    }
    int64_t total = 0;
    int64_t perRow = 0;
    for (int y = 0; y < height; ++y) total += (perRow += change[static_cast<size_t>(y)]);

    std::vector<int> rows{0};
    int64_t done = 0;
    perRow = 0;
    for (int y = 0; y < height && static_cast<int>(rows.size()) < bands; ++y) {
        done += (perRow += change[static_cast<size_t>(y)]);
        if (done * bands >= total * static_cast<int64_t>(rows.size())) rows.push_back(y + 1);
    }
    while (static_cast<int>(rows.size()) < bands) rows.push_back(height);
    rows.push_back(height);
    return rows;
}

void DrawList::Draw(pixman_image_t* target, int top, int bottom) const {
    for (const DrawCommand& command : commands_) {
        const int y1 = std::max(command.target.y1, top);
        const int y2 = std::min(command.target.y2, bottom);
        if (y1 >= y2) continue;
        const int x1 = command.target.x1;
        const int width = command.target.x2 - x1;
        if (!command.source) {
            const pixman_box32_t box{x1, y1, command.target.x2, y2};
            pixman_image_fill_boxes(command.op, target, &command.colour, 1, &box);
            continue;
        }
        const int skipped = y1 - command.target.y1;
        pixman_image_composite32(command.op, command.source, command.mask, target, command.sourceX,
                                 command.sourceY + skipped, command.maskX, command.maskY + skipped, x1, y1, width,
                                 y2 - y1);
    }
}
