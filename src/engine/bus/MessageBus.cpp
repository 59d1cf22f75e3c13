/*
 * Routes messages to the handlers registered for their type. publish() either delivers at once or
 * puts the message in the held queue, which step() counts down and delivers through the same
 * deliver() path. Handlers may publish and change subscriptions while a delivery runs, so both
 * walks work on copies or indices.
 */
#include "engine/bus/MessageBus.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"

namespace tl {

nlohmann::json toJson(const BusData& data) {
    struct V {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(int v) const { return v; }
        nlohmann::json operator()(const std::string& v) const { return v; }
        nlohmann::json operator()(const StringPair& v) const { return nlohmann::json::array({v[0], v[1]}); }
        nlohmann::json operator()(const Vec3& v) const { return nlohmann::json::array({v.x, v.y, v.z}); }
    };
    return std::visit(V{}, data);
}

void MessageBus::subscribe(const std::string& type, Handler handler) {
    table_[type].push_back(handler);
}

void MessageBus::unsubscribe(const std::string& type, Handler handler) {
    auto it = table_.find(type);
    if (it == table_.end()) return;
    auto& list = it->second;
    // Searches from the back, so of several equal registrations the latest goes. A reverse
    // iterator's base() lies one element further on, hence the std::next.
    for (auto h = list.rbegin(); h != list.rend(); ++h) {
        if (*h == handler) {
            list.erase(std::next(h).base());
            break;
        }
    }
    // hasSubscribers() only tests for the key, so a type with no handlers left must not stay in
    // the table.
    if (list.empty()) table_.erase(it);
}

size_t MessageBus::subscriberCount(const std::string& type) const {
    auto it = table_.find(type);
    return it == table_.end() ? 0 : it->second.size();
}

void MessageBus::publish(const void* sender, const std::string& type, BusData data, float delay) {
    BusMessage message{type, sender, std::move(data), delay};
    // Recorded before delivery, so publications nested in handlers follow their cause in the
    // trace.
    if (trace_.enabled()) {
        trace_.emit("publish", {{"type", type}, {"data", toJson(message.data)}, {"delay", delay}});
    }
    // A zero or negative delay is delivered directly and never enters the queue.
    if (delay > 0.0f) {
        held_.push_back(Held{std::move(message), delay, false});
        return;
    }
    deliver(message);
}

void MessageBus::deliver(const BusMessage& message) {
    auto it = table_.find(message.type);
    if (it == table_.end()) {
        log_.write("MessageBus: no subscriber for message type \"" + message.type + "\"");
        if (trace_.enabled()) trace_.emit("unhandled", {{"type", message.type}});
        return;
    }
    // The list as it is now: subscription changes made by handlers apply to later deliveries.
    const std::vector<Handler> handlers = it->second;
    for (const Handler& h : handlers) h(message);
}

void MessageBus::step(float elapsed) {
    // Delivered entries leave the queue after the walk, also when a handler throws.
    struct Sweep {
        std::vector<Held>& held;
        ~Sweep() {
            std::erase_if(held, [](const Held& h) { return h.delivered; });
        }
    } sweep{held_};

    // Entries appended by handlers during the walk are walked too.
    for (size_t i = 0; i < held_.size(); ++i) {
        // With a delay of 0.05 and steps of 0.02, remaining goes 0.03, 0.01, then below zero and
        // is clamped, so the third step delivers. A message appended during this walk also loses
        // the full elapsed time.
        held_[i].remaining -= elapsed;
        if (held_[i].remaining < 0.0f) held_[i].remaining = 0.0f;
        if (!held_[i].delivered && held_[i].remaining == 0.0f) {
            // Marked before the call, so if a handler throws, the sweep still removes this entry
            // and the next step does not deliver it again.
            held_[i].delivered = true;
            const BusMessage message = held_[i].message;  // the queue may grow while delivering
            deliver(message);
        }
    }
}

void MessageBus::clear() {
    held_.clear();
    table_.clear();
}

}  // namespace tl
