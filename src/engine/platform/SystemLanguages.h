#pragma once

#include <string>
#include <vector>

namespace tl {

// The languages the person's system asks for, most wanted first, as the system names them
// ("ca_ES.UTF-8", "it-IT"): on the desktop LC_ALL, else LC_MESSAGES, else LANG (the first one set
// is the one the C library would use); in the browser navigator.languages.
std::vector<std::string> systemLanguages();

}  // namespace tl
