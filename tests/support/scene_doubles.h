#pragma once
// Scenes that record what is done to them, for the loop and host tests. Every call lands in one shared log
// ("update A", "draw A", "destroy A", "hold A" and "release A" from a pausing host, and "present" from the recorder the tests put in PresentFrame), so a
// test reads the order of a whole frame from it.

#include <string>
#include <vector>

#include "scene_services/scenes.h"

std::vector<std::string>& CallLog();
int RecordPresent();

class RecordingScene : public Scenes {
public:
    explicit RecordingScene(std::string name) : name_(std::move(name)) {}
    ~RecordingScene() override { CallLog().push_back("destroy " + name_); }

    // What the next updates give: null entries mean "this scene"; after the list runs out, this scene.
    // Set `endWithNull` to give null once the list has run out instead.
    std::vector<Scenes*> handOvers;
    bool endWithNull = false;
    // A hosted scene that ends its host's hosting: puts this into host->nextScene and returns null.
    Scenes* escapeTo = nullptr;
    Scenes* lastHost = nullptr;

    Scenes* update(Scenes* host) override {
        CallLog().push_back("update " + name_);
        lastHost = host;
        if (escapeTo != nullptr) {
            host->nextScene = escapeTo;
            escapeTo = nullptr;
            return nullptr;
        }
        if (!handOvers.empty()) {
            Scenes* next = handOvers.front();
            handOvers.erase(handOvers.begin());
            return next != nullptr ? next : this;
        }
        return endWithNull ? nullptr : this;
    }
    void draw() override { CallLog().push_back("draw " + name_); }

    bool pausable = false;
    bool Pausable() const override { return pausable; }
    void HoldForPause(bool paused) override { CallLog().push_back((paused ? "hold " : "release ") + name_); }

private:
    std::string name_;
};
