#include "menus/pad_binding_label.h"

#include <cstdio>

#include "kit/kit.h"
#include "menus/key_con_scene.h"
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
