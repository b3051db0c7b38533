#pragma once
// Message boxes read instead of shown.

#include <string>
#include <vector>

#include "os/message_box.h"

// While it lives, each message box shown is only recorded, as "caption: text". One recorder at a time: the
// observer is a plain function, so the record is shared.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        Record().clear();
        ObserveMessageBoxes(Observe);
    }
    ~MessageBoxRecorder() { ObserveMessageBoxes(nullptr); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<std::string>& Shown() const { return Record(); }

private:
    static std::vector<std::string>& Record() {
        static std::vector<std::string> shown;
        return shown;
    }
    static void Observe(const char* text, const char* caption) {
        Record().push_back(std::string(caption) + ": " + text);
    }
};
