#include "engine/headless/ScriptRunner.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "engine/core/Drawable.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace tl {

namespace {

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

double parseNumber(const std::string& word, const std::string& line) {
    try {
        size_t used = 0;
        const double v = std::stod(word, &used);
        if (used == word.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("cannot read a number from \"" + word + "\" in: " + line);
}

double round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}
nlohmann::json point(const Vec3& v) {
    return nlohmann::json::array({round4(v.x), round4(v.y), round4(v.z)});
}

void collectByName(SceneObject& o, const std::string& name, std::vector<SceneObject*>& out) {
    if (o.name() == name) out.push_back(&o);
    for (auto& c : o.children()) collectByName(*c, name, out);
}

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) parts.push_back(part);
    return parts;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, std::istream& in, std::ostream& out)
    : engine_(engine), in_(in), out_(out) {}

int ScriptRunner::run() {
    std::string line;
    try {
        while (!finished_ && std::getline(in_, line)) execute(line);
    } catch (const ScriptError& e) {
        std::cerr << "tapalong: script line " << lineNumber_ << ": " << e.what() << "\n";
        return 2;
    }
    if (!engine_.quitting()) engine_.quit();
    return 0;
}

void ScriptRunner::frames(long n) {
    for (long i = 0; i < n && !engine_.quitting(); ++i) engine_.step(kFrameTime);
}

void ScriptRunner::pointer(InputEvent::Kind kind, const Vec3& world) {
    engine_.pushInput(InputEvent{kind, world, {}});
}

void ScriptRunner::execute(const std::string& rawLine) {
    ++lineNumber_;
    std::string line = rawLine;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = trim(line);
    if (line.empty()) return;

    std::istringstream words(line);
    std::string cmd;
    words >> cmd;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    auto need = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi) throw ScriptError("wrong number of arguments in: " + line);
    };

    if (cmd == "frames") {
        need(1, 1);
        const double n = parseNumber(args[0], line);
        if (n < 0 || n != std::floor(n)) throw ScriptError("frames takes a whole number: " + line);
        frames(static_cast<long>(n));
    } else if (cmd == "wait") {
        need(1, 1);
        const double s = parseNumber(args[0], line);
        if (s < 0) throw ScriptError("wait takes seconds >= 0: " + line);
        frames(static_cast<long>(std::ceil(s / kFrameTime - 1e-6)));
    } else if (cmd == "tap") {
        need(1, 2);
        Vec3 at;
        if (args.size() == 2) {
            at = screenToWorld(static_cast<float>(parseNumber(args[0], line)),
                               static_cast<float>(parseNumber(args[1], line)));
        } else {
            at = tapPoint(resolve(engine_, args[0]));
        }
        pointer(InputEvent::Kind::PointerDown, at);
        pointer(InputEvent::Kind::PointerUp, at);
        frames(1);
    } else if (cmd == "drag") {
        need(3, 3);
        const Vec3 from = tapPoint(resolve(engine_, args[0]));
        const Vec3 to{static_cast<float>(parseNumber(args[1], line)),
                      static_cast<float>(parseNumber(args[2], line)), 0.0f};
        pointer(InputEvent::Kind::PointerDown, from);
        frames(1);
        constexpr int kSteps = 5;
        for (int i = 1; i <= kSteps; ++i) {
            pointer(InputEvent::Kind::PointerMove, Vec3::lerp(from, to, static_cast<float>(i) / kSteps));
            frames(1);
        }
        pointer(InputEvent::Kind::PointerUp, to);
        frames(1);
    } else if (cmd == "type") {
        const size_t at = line.find_first_not_of(" \t", 4);
        if (at == std::string::npos) throw ScriptError("type needs text: " + line);
        engine_.pushInput(InputEvent{InputEvent::Kind::Text, {}, line.substr(at)});
        frames(1);
    } else if (cmd == "screenshot") {
        need(1, 1);
        Renderer* r = engine_.service<Renderer>();
        if (!r || !r->screenshot(args[0])) throw ScriptError("could not write the screenshot " + args[0]);
    } else if (cmd == "dump") {
        need(0, 1);
        const std::string text = dump(engine_).dump();
        if (args.empty()) {
            out_ << text << std::endl;
        } else {
            std::ofstream f(args[0]);
            if (!(f << text << "\n")) throw ScriptError("could not write the dump " + args[0]);
        }
    } else if (cmd == "quit") {
        need(0, 0);
        engine_.quit();
        finished_ = true;
    } else {
        throw ScriptError("unknown command \"" + cmd + "\" in: " + line);
    }
}

SceneObject& ScriptRunner::resolve(Engine& engine, const std::string& path) {
    std::vector<SceneObject*> found;
    const std::vector<std::string> parts = split(path);
    if (parts.empty()) throw ScriptError("empty object path");
    if (parts.size() == 1) {
        engine.forEachObject([&](SceneObject& o) {
            if (o.name() == path) found.push_back(&o);
        });
    } else {
        std::vector<SceneObject*> level;
        auto roots = [&](Scene& s) {
            for (auto& r : s.roots())
                if (r->name() == parts[0]) level.push_back(r.get());
        };
        roots(engine.persistentScene());
        if (engine.currentScene()) roots(*engine.currentScene());
        for (size_t i = 1; i < parts.size(); ++i) {
            std::vector<SceneObject*> next;
            for (SceneObject* o : level)
                for (auto& c : o->children())
                    if (c->name() == parts[i]) next.push_back(c.get());
            level.swap(next);
        }
        found = level;
    }
    if (found.empty()) throw ScriptError("no object at \"" + path + "\"");
    if (found.size() > 1)
        throw ScriptError("\"" + path + "\" names " + std::to_string(found.size()) +
                          " objects; give its path");
    return *found.front();
}

Vec3 ScriptRunner::tapPoint(SceneObject& object) {
    std::optional<WorldRect> rect;
    for (auto& c : object.components())
        if (auto* d = dynamic_cast<Drawable*>(c.get()))
            if (auto r = d->worldRect()) {
                rect = r;
                break;
            }
    return rect ? rect->center() : object.position();
}

nlohmann::json ScriptRunner::dump(Engine& engine) {
    nlohmann::json objects = nlohmann::json::array();
    engine.forEachObject([&](SceneObject& o) {
        nlohmann::json j;
        j["path"] = o.path();
        j["active"] = o.activeSelf();
        j["activeInHierarchy"] = o.activeInHierarchy();
        j["position"] = point(o.position());
        j["scale"] = point(o.localScale());
        for (auto& c : o.components()) c->describe(j);
        objects.push_back(std::move(j));
    });
    return {{"frame", engine.frame()},
            {"t", round4(engine.time())},
            {"scene", engine.currentScene() ? engine.currentScene()->name() : ""},
            {"objects", std::move(objects)}};
}

}  // namespace tl
