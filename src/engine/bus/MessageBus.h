#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/bus/BusMessage.h"
#include "engine/bus/Handler.h"

namespace tl {

class Trace;
class Log;

// Publish/subscribe by message type. A message with no delay reaches every subscriber, in
// subscription order, before publish() returns (nested publications depth first); a delayed
// one is held and delivered by step() once the frame times since its publication add up to
// its delay. Lives as long as the engine, across scene loads.
class MessageBus {
  public:
    MessageBus(Trace& trace, Log& log) : trace_(trace), log_(log) {}
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    // Takes effect at once; a change made by a handler applies from the next message on. Components
    // subscribe through Component::subscribe, which keeps their subscriptions in step with their life.
    void subscribe(const std::string& type, Handler handler);
    void unsubscribe(const std::string& type, Handler handler);
    void publish(const void* sender, const std::string& type, BusData data = {}, float delay = 0.0f);

    // Once a frame: walks the held queue with the frame's elapsed game time.
    void step(float elapsed);
    // On quit: drops held messages and clears every subscription.
    void clear();

    bool hasSubscribers(const std::string& type) const { return table_.count(type) != 0; }
    size_t subscriberCount(const std::string& type) const;
    size_t heldCount() const { return held_.size(); }

  private:
    struct Held {
        BusMessage message;
        float remaining;
        bool delivered;
    };

    void deliver(const BusMessage& message);

    Trace& trace_;
    Log& log_;
    std::unordered_map<std::string, std::vector<Handler>> table_;
    std::vector<Held> held_;
};

}  // namespace tl
