#pragma once
// Per-frame updates and keyed one-shot calls. A call scheduled during a frame never fires in it.
#include <functional>
#include <string>

namespace engine {

class Node;

namespace scheduler {
void setUpdate(Node* node, bool on);
void scheduleOnce(Node* node, std::function<void()> fn, double delay, const std::string& key);
void cancelAll(Node* node);   // per-frame update and pending one-shots of the node
void removeAllFor(Node* node);  // node destroyed
bool isPending(const Node* node, const std::string& key);
// Opens a frame after its input is delivered: calls scheduled from here on wait for the next frame.
void beginFrame();
// The scheduler pass: per-frame updates, then due one-shots by due time, then scheduling order.
void runPass(double dt);
void clear();
}

}  // namespace engine
