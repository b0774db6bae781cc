/*
 * Appends events, stamped with the stage's current frame number, to a process-wide list and passes
 * each to an optional sink.
 */
#include "engine/journal.h"

#include "engine/stage.h"

namespace engine {

// Frame 12 with kind quit and no details gives "12 quit", without a trailing space.
std::string JournalEvent::line() const {
    std::string s = std::to_string(frame) + " " + kind;
    if (!details.empty()) s += " " + details;
    return s;
}

namespace journal {
namespace {
std::vector<JournalEvent>& all() {
    static std::vector<JournalEvent> events;
    return events;
}
std::function<void(const JournalEvent&)>& sink() {
    static std::function<void(const JournalEvent&)> s;
    return s;
}
}  // namespace

void record(const std::string& kind, const std::string& details) {
    all().push_back({Stage::get().frameNumber(), kind, details});
    // The event is already stored when the sink runs.
    if (sink()) sink()(all().back());
}

const std::vector<JournalEvent>& events() { return all(); }
void clear() { all().clear(); }
void setSink(std::function<void(const JournalEvent&)> s) { sink() = std::move(s); }
}  // namespace journal

}  // namespace engine
