// Random sequences of bus operations, including handlers that subscribe, unsubscribe and
// publish while a message is being delivered: no crash, no use after free, and the counts the
// bus reports stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/bus/MessageBus.h"

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t next() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
};

const char* const kTypes[] = {"A", "B", "C", "D"};

struct Listener;
struct World {
    tl::MessageBus* bus = nullptr;
    std::vector<Listener>* listeners = nullptr;
    Input* in = nullptr;
    int depth = 0;
    // Held messages that handlers publish are walked in the same step when they are already due, and
    // each reaches every subscriber, so chains through the held queue can grow without end; the
    // depth bound does not see them. A budget per input keeps every run finite.
    int publishBudget = 0;
    int subscribed[4] = {};  // what the bus should hold per type, by our own count
};
World world;

void subscribe(int type, Listener& l);
void unsubscribe(int type, Listener& l);

struct Listener {
    int hits = 0;
    void on(const tl::BusMessage&) {
        ++hits;
        // Reentrancy, bounded so a chain of publications ends.
        // Once the input is used up a handler does nothing: reading zeros would subscribe on every
        // call, doubling a list with each delivery.
        if (world.depth > 4 || world.in->n == 0) return;
        ++world.depth;
        const uint8_t op = world.in->next();
        auto& ls = *world.listeners;
        Listener& other = ls[(op >> 2) % ls.size()];
        switch ((op >> 5) % 4) {
            case 0:
                subscribe(op % 4, other);
                break;
            case 1:
                unsubscribe(op % 4, other);
                break;
            case 2:
                if (world.publishBudget > 0) {
                    --world.publishBudget;
                    world.bus->publish(this, kTypes[op % 4], static_cast<int>(op), (op & 3) * 0.05f);
                }
                break;
            default:
                break;
        }
        --world.depth;
    }
};

std::vector<std::vector<int>> counts;  // [type][listener]: subscriptions made and not undone

void subscribe(int type, Listener& l) {
    world.bus->subscribe(kTypes[type], tl::Handler::of<&Listener::on>(&l));
    ++counts[type][&l - world.listeners->data()];
    ++world.subscribed[type];
}

void unsubscribe(int type, Listener& l) {
    world.bus->unsubscribe(kTypes[type], tl::Handler::of<&Listener::on>(&l));
    int& n = counts[type][&l - world.listeners->data()];
    if (n > 0) {
        --n;
        --world.subscribed[type];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tl::Trace trace;
    tl::Log log(trace);
    log.setEcho(false);
    tl::MessageBus bus(trace, log);
    std::vector<Listener> listeners(6);
    Input in{data, size};
    world = World{&bus, &listeners, &in, 0, 256, {}};
    counts.assign(4, std::vector<int>(listeners.size(), 0));
    while (in.n > 0) {
        const uint8_t op = in.next();
        const int type = op % 4;
        Listener& l = listeners[(op >> 2) % listeners.size()];
        switch ((op >> 5) % 6) {
            case 0:
                subscribe(type, l);
                break;
            case 1:
                unsubscribe(type, l);
                break;
            case 2:
                bus.publish(&l, kTypes[type], std::string(op % 7, 'x'));
                break;
            case 3:
                bus.publish(&l, kTypes[type], tl::Vec3{1, 2, 3}, (op % 5) * 0.1f);
                break;
            case 4:
                bus.step(in.next() / 100.0f);
                break;
            default:
                // One entry per subscription made and not undone, however they nested.
                if (bus.subscriberCount(kTypes[type]) != static_cast<size_t>(world.subscribed[type]))
                    std::abort();
                break;
        }
    }
    bus.clear();
    if (bus.heldCount() != 0) std::abort();
    return 0;
}
