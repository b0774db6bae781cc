#pragma once
// The ordered record of observable events: "FRAME KIND DETAILS".
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct JournalEvent {
    uint64_t frame = 0;
    std::string kind;     // log, plog, host, host-missing, url, music, sfx, msgbox, file, scene, quit
    std::string details;
    std::string line() const;  // "FRAME KIND DETAILS"
};

namespace journal {
void record(const std::string& kind, const std::string& details);
const std::vector<JournalEvent>& events();
void clear();
// Called for every event as it is recorded (the headless runner prints them).
void setSink(std::function<void(const JournalEvent&)> sink);
}

}  // namespace engine
