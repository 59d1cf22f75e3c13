// Random sequences of bus operations, including handlers that subscribe, unsubscribe and
// publish while a message is being delivered: no crash, no use after free, and the counts the
// bus reports stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/bus/MessageBus.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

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
};
World world;

struct Listener {
    int hits = 0;
    void on(const tl::BusMessage&) {
        ++hits;
        // Reentrancy, bounded so a chain of publications ends.
        if (world.depth > 4) return;
        ++world.depth;
        const uint8_t op = world.in->next();
        const char* type = kTypes[op % 4];
        auto& ls = *world.listeners;
        Listener& other = ls[(op >> 2) % ls.size()];
        switch ((op >> 5) % 4) {
            case 0:
                world.bus->subscribe(type, tl::Handler::of<&Listener::on>(&other), op & 1);
                break;
            case 1:
                world.bus->unsubscribe(type, tl::Handler::of<&Listener::on>(&other), op & 1);
                break;
            case 2:
                world.bus->publish(this, type, static_cast<int>(op), (op & 3) * 0.05f);
                break;
            default:
                break;
        }
        --world.depth;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tl::Trace trace;
    tl::Log log(trace);
    log.setEcho(false);
    tl::MessageBus bus(trace, log);
    std::vector<Listener> listeners(6);
    Input in{data, size};
    world = World{&bus, &listeners, &in, 0};
    while (in.n > 0) {
        const uint8_t op = in.next();
        const char* type = kTypes[op % 4];
        Listener& l = listeners[(op >> 2) % listeners.size()];
        switch ((op >> 5) % 6) {
            case 0:
                bus.subscribe(type, tl::Handler::of<&Listener::on>(&l), op & 1);
                break;
            case 1:
                bus.unsubscribe(type, tl::Handler::of<&Listener::on>(&l), op & 1);
                break;
            case 2:
                bus.publish(&l, type, std::string(op % 7, 'x'));
                break;
            case 3:
                bus.publish(&l, type, tl::Vec3{1, 2, 3}, (op % 5) * 0.1f);
                break;
            case 4:
                bus.step(in.next() / 100.0f);
                break;
            default:
                if (bus.subscriberCount(type) > listeners.size()) std::abort();  // one entry per handler
                break;
        }
    }
    bus.clear();
    if (bus.heldCount() != 0) std::abort();
    return 0;
}
