#pragma once
// The fixed slots of a transfer engine: a slot's index is the transfer's id,
// shown as its row caption; a free slot is null.

#include <array>
#include <memory>

template <class Connection, int N>
class TSlotTable {
public:
    static constexpr int kSize = N;

    TSlotTable() = default;
    ~TSlotTable() {
        for (int id = 0; id < N; ++id) Free(id);
    }
    TSlotTable(const TSlotTable&) = delete;
    TSlotTable& operator=(const TSlotTable&) = delete;

    // The connection in slot `id`, or null when the slot is free or no slot.
    Connection* operator[](int id) const { return id >= 0 && id < N ? slots_[id] : nullptr; }
    // The lowest free slot, or -1 when all are taken.
    int LowestFree() const {
        for (int id = 0; id < N; ++id)
            if (!slots_[id]) return id;
        return -1;
    }
    void Put(int id, Connection* c) { slots_[id] = c; }
    // Releases the connection of slot `id` and frees the slot.
    void Free(int id) {
        if (id < 0 || id >= N || !slots_[id]) return;
        Connection* c = slots_[id];
        slots_[id] = nullptr;
        c->Release();
    }

private:
    std::array<Connection*, N> slots_{};
};

// A token the pool's methods check after anything that may run the event
// loop (a message box): the pool may have been replaced meanwhile.
using TPoolLife = std::shared_ptr<int>;
