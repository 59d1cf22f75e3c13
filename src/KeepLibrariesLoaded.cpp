// Linked into the sanitizer build only. The leak checker runs at exit, when libraries that were
// opened and closed during the run (the GL driver SDL loads and lets go) are gone: what leaked
// inside them shows as "<unknown module>", which no suppression can name. Closing nothing keeps
// them mapped, so their leaks carry their library's name and the suppressions file can skip them.
#include <dlfcn.h>

extern "C" int dlclose(void*) {
    return 0;
}
