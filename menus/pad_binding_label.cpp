/*
 * Turns a pad binding into the text of its button number and, where PadButtonName gives one, its
 * name.
 */
#include "menus/pad_binding_label.h"

#include <bit>
#include <cstdint>
#include <cstdio>

#include "kit/kit.h"
#include "os/language.h"

std::string PadBindingLabel(int binding) {
    char label[64];
    if (const char* name = PadButtonName(FirstPad, binding)) {
        std::snprintf(label, sizeof label, Tr("ボタン%d (%s)"), ButtonNumber(binding), name);
    } else {
        std::snprintf(label, sizeof label, Tr("ボタン%d"), ButtonNumber(binding));
    }
    return label;
}

int ButtonNumber(int binding) {
    if (binding <= 0) return 0;
    // 16 is binary 10000, so it gives 5.
    return std::bit_width(static_cast<uint32_t>(binding));
}
