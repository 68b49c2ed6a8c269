// The preference store: 32-bit integers by string key. Absent keys read as 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace commando::platform {

// The one rule for a key that a tool or script writes: a name of printable characters in UTF-8 (no
// control characters), so that every tool can show it and a player can type it to delete it again.
bool writable_pref_key(std::string_view key);

class PrefStore {
  public:
    virtual ~PrefStore() = default;
    virtual bool has(std::string_view key) const = 0;
    // 0 when absent.
    virtual int32_t get(std::string_view key) const = 0;
    // A write of the value already stored is skipped.
    virtual void set(std::string_view key, int32_t value) = 0;
    virtual void remove(std::string_view key) = 0;
    // Makes the changes since the last commit durable (the engine calls it at the end of each frame).
    virtual void commit() {}
    // Every key and value, in key order.
    virtual std::vector<std::pair<std::string, int32_t>> entries() const = 0;

    // Grows with every write that changes what get() or has() answers. A value read with the
    // revision it was read at holds while the revision stays (platform/lookup.h).
    uint64_t revision() const { return revision_; }

  protected:
    void changed() { ++revision_; }

  private:
    uint64_t revision_ = 0;
};

// Keeps everything in memory; also the cache behind the durable store.
class MemoryPrefStore : public PrefStore {
  public:
    bool has(std::string_view key) const override { return values_.find(key) != values_.end(); }
    int32_t get(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? 0 : it->second;
    }
    void set(std::string_view key, int32_t value) override;
    void remove(std::string_view key) override;
    std::vector<std::pair<std::string, int32_t>> entries() const override;

    // Called for each effective change (not for skipped writes): key, value, and whether it was removed.
    void on_change(std::function<void(std::string_view, int32_t, bool)> fn) { on_change_ = std::move(fn); }
    // Loads a value without reporting it as a change.
    void load(std::string key, int32_t value) {
        values_[std::move(key)] = value;
        changed();
    }

  private:
    std::map<std::string, int32_t, std::less<>> values_;
    std::function<void(std::string_view, int32_t, bool)> on_change_;
};

}  // namespace commando::platform
