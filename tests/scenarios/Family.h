#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace tl::test {

class RunnerProcess;

// The grown-ups' way into the list of children: the settings, the "Children" button and a
// grown-up's year on the gate, as script lines.
std::string openChildrenLines();
// The grown-ups' way into the progress panel: the settings, the "Progress" button and `year` typed
// on the gate. What the game shows then.
nlohmann::json openProgress(RunnerProcess& game, const std::string& year);
// Adds a child to the family on `data` through the list, as a grown-up does: the picture at
// `picture` in the editor's row, the name typed on the physical keyboard. True when the run ended well.
bool addChild(const std::filesystem::path& data, int picture, const std::string& name);
// Where the store of the family's child with this number lives: the data folder itself for the
// first child, a folder of its own, named by the number, for every other.
std::filesystem::path childStore(const std::filesystem::path& data, int id);

}  // namespace tl::test
