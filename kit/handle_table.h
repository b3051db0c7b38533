#pragma once
// Inside the kit: the objects behind one kind of handle. Handles count up from 1 and are never reused within
// a run, so a stale handle can never reach a newer object; -1 and released handles find nothing.

#include <map>
#include <memory>
#include <utility>

template <typename Object>
class HandleTable {
public:
    int Add(std::unique_ptr<Object> object) {
        const int handle = nextHandle_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    Object* Find(int handle) const {
        const auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second.get();
    }

    bool Remove(int handle) { return objects_.erase(handle) > 0; }
    // Hands the object over and forgets the handle; null for an unknown handle.
    std::unique_ptr<Object> Take(int handle) {
        const auto it = objects_.find(handle);
        if (it == objects_.end()) return nullptr;
        std::unique_ptr<Object> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }
    void Clear() { objects_.clear(); }
    int Count() const { return static_cast<int>(objects_.size()); }

    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const auto& [handle, object] : objects_) visit(handle, *object);
    }

private:
    std::map<int, std::unique_ptr<Object>> objects_;
    int nextHandle_ = 1;
};
