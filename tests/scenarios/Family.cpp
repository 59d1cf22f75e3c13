/*
 * Drives the game through its settings with runner commands, either sent one at a time to a
 * running game or joined into a script for a whole run.
 */
#include "scenarios/Family.h"

#include "scenarios/RunnerProcess.h"

namespace tl::test {

// Ends in a newline, so a caller can append its next command directly.
std::string openChildrenLines() {
    return "frames 2\ntap SettingsButton\nframes 1\ntap ChildrenButton\nframes 1\ntype 1980\n"
           "tap ConfirmButton\nframes 2\n";
}

nlohmann::json openProgress(RunnerProcess& game, const std::string& year) {
    game.send("tap SettingsButton");
    game.send("frames 1");
    game.send("tap ProgressButton");
    game.send("frames 1");
    game.send("type " + year);
    game.send("tap ConfirmButton");
    game.send("frames 2");
    return game.dump();
}

bool addChild(const std::filesystem::path& data, int picture, const std::string& name) {
    std::string script = openChildrenLines() + "tap AddChildButton\nframes 1\ntap PickPicture" +
                         std::to_string(picture) + "\n";
    // An empty name types nothing, leaving the child unnamed.
    if (!name.empty()) script += "type " + name + "\n";
    script += "tap SaveChildButton\nframes 2\nquit\n";
    std::string err;
    return RunnerProcess::runScript(script, {"--data-dir", data.string(), "--scene", "LevelScreen"}, &err) ==
           0;
}

std::filesystem::path childStore(const std::filesystem::path& data, int id) {
    // Id 0 gives `data` itself; id 1 gives `data/children/1`. Nothing is created or checked here.
    return id == 0 ? data : data / "children" / std::to_string(id);
}

}  // namespace tl::test
