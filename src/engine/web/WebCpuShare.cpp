// The browser's processor share (engine/base/CpuShare.h): the page has one thread and no control
// group to read, so there is nothing to share out.
#include "engine/base/CpuShare.h"

namespace tl::cpu {

double quotaCores(const std::string&, const std::string&) {
    return 0;
}

bool keepToOneCoreUnderQuota() {
    return false;
}

bool keptToOneCore() {
    return false;
}

double threadSeconds() {
    return 0;  // never asked: the page keeps to no quota
}

void backgroundThread(bool) {}

}  // namespace tl::cpu
