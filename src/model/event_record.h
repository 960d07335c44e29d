// One event of the device and the 62-event table.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "model/graph_params.h"

namespace lintor {

enum class EventCategory : uint8_t {
    Issue = 0,
    Wait = 1,
    Watch = 2,
    Interrupt = 3,
    OriginReturn = 4,
    Jog = 5,
    Sequential = 6,
};

namespace EventFlags {
inline constexpr uint8_t OverrideRelative = 1;
inline constexpr uint8_t PositionAbsolute = 2;
inline constexpr uint8_t ClearPosition = 4;
inline constexpr uint8_t NoForcedInit = 8;
}  // namespace EventFlags

inline constexpr int MaxEventNo = 62;

// The operator's name of an event kind (0..6), "不明" for any other value.
inline const char* EventCategoryName(int category) {
    static constexpr const char* kNames[] = {"発行", "待機", "監視",  "割込",
                                             "復帰", "JOG",  "順送り"};
    return category >= 0 && category <= 6 ? kNames[category] : "不明";
}

struct EventRecord {
    uint8_t Category = 0;   // an EventCategory value; files may hold any byte
    uint8_t Flags = 0;      // EventFlags bits
    uint8_t NextEvent = 0;  // 0 = none
    int32_t Parameter = 0;
    std::array<std::string, 4> Commands;
    std::string Comment;
    GraphParams Graph;

    // All four commands empty.
    bool isEmpty() const {
        return Commands[0].empty() && Commands[1].empty() && Commands[2].empty() &&
               Commands[3].empty();
    }
    bool isGraphEvent() const { return Graph.isGraphEvent(); }
    bool isAbsolute() const { return (Flags & EventFlags::PositionAbsolute) != 0; }
    bool operator==(const EventRecord&) const = default;
};

// gtypEvents: exactly 62 events, indexed by event number 1..62.
class EventTable {
public:
    EventRecord& operator[](int eventNo) { return events_.at(index(eventNo)); }
    const EventRecord& operator[](int eventNo) const { return events_.at(index(eventNo)); }
    static constexpr int size() { return MaxEventNo; }
    void clear() { events_.fill(EventRecord{}); }
    bool operator==(const EventTable&) const = default;

private:
    static std::size_t index(int eventNo) {
        if (eventNo < 1 || eventNo > MaxEventNo) throw std::out_of_range("event number");
        return static_cast<std::size_t>(eventNo - 1);
    }
    std::array<EventRecord, MaxEventNo> events_{};
};

}  // namespace lintor
